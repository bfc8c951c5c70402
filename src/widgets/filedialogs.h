#pragma once

#include <QString>

#include <functional>

class QWidget;

// The one way the program asks the operator for a file or folder name. Tests install a responder that answers
// instead of the dialog. An empty answer means the operator cancelled.
class FileDialogs
{
public:
    enum class Kind { SaveFile, OpenFile, Folder };

    // filter in Qt's form, e.g. "Excel文件(*.xls)". The save dialog does not ask about an existing file itself:
    // callers that care ask their own question. selectedFilter, when given, receives the file type the operator
    // picked; with a responder, the one whose pattern the answer's extension matches, else the first.
    static QString saveFile(QWidget *parent, const QString &caption, const QString &filter,
                            const QString &directory = QString(), QString *selectedFilter = nullptr);
    static QString openFile(QWidget *parent, const QString &caption, const QString &filter,
                            const QString &directory = QString());
    // An existing folder; the responder sees an empty filter.
    static QString folder(QWidget *parent, const QString &caption, const QString &directory = QString());

    using Responder = std::function<QString(Kind kind, const QString &caption, const QString &filter)>;
    static void setResponder(Responder responder);
};
