#pragma once

#include <QFont>

// The Song-style face the screens use: 宋体 where installed, else Noto Serif CJK SC.
QFont SongFont(double pointSize);
