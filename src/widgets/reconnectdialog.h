#pragma once

#include "data/connection.h"

#include <QString>

#include <memory>

class WaitBox;
class QWidget;

// The wait box over the given window while the program connects to the server again ("正在重新连接服务器……"),
// for as long as the attempts last, or, named and worded otherwise, while a statement waits for the server's
// answer.
class ReconnectDialog : public ReconnectWait
{
public:
    explicit ReconnectDialog(QWidget *parent, const QString &name = QStringLiteral("ReconnectDialog"),
                             const QString &text = QStringLiteral("正在重新连接服务器……"));
    ~ReconnectDialog() override;
    bool pass(int ms, const std::function<bool()> &ready) override;

private:
    std::unique_ptr<WaitBox> m_box;
};
