#pragma once

#include "data/connection.h"

#include <QString>

#include <memory>

class QDialog;
class QWidget;

// What the operator sees while the program connects to the server again: a small modal box
// "正在重新连接服务器……" with "取消", over the given window, for as long as the attempts last. The same box, named
// and worded otherwise, shows while a statement waits for the server's answer.
class ReconnectDialog : public ReconnectWait
{
public:
    explicit ReconnectDialog(QWidget *parent, const QString &name = QStringLiteral("ReconnectDialog"),
                             const QString &text = QStringLiteral("正在重新连接服务器……"));
    ~ReconnectDialog() override;
    bool pass(int ms, const std::function<bool()> &ready) override;

private:
    std::unique_ptr<QDialog> m_dialog;
    bool m_cancelled = false;
};
