#pragma once

#include "data/connection.h"

#include <memory>

class QDialog;
class QWidget;

// What the operator sees while the program connects to the server again: a small modal box
// "正在重新连接服务器……" with "取消", over the given window, for as long as the attempts last.
class ReconnectDialog : public ReconnectWait
{
public:
    explicit ReconnectDialog(QWidget *parent);
    ~ReconnectDialog() override;
    bool pass(int ms, const std::function<bool()> &ready) override;

private:
    std::unique_ptr<QDialog> m_dialog;
    bool m_cancelled = false;
};
