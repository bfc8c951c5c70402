/*
 * Turns a failed QFileDevice into a reason in the user's language. A missing parent folder is
 * reported before the error code is looked at.
 */
#include "common/fileerror.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

QString FileErrorReason(const QFileDevice &file)
{
    const QFileInfo info(file.fileName());
    if (!info.absoluteDir().exists())
        return QStringLiteral("文件夹“%1”不存在").arg(QDir::toNativeSeparators(info.absolutePath()));
    switch (file.error()) {
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError:
        // Open and permission failures split on whether the file exists: an existing file is
        // locked or forbidden, an absent one is missing or cannot be created.
        return info.exists() ? QStringLiteral("没有权限打开这个文件，或者它正被其他程序使用")
                             : QStringLiteral("文件不存在，或者没有权限在这个文件夹里建立文件");
    case QFileDevice::WriteError:
    case QFileDevice::ResizeError:
    case QFileDevice::ResourceError:
        return QStringLiteral("写入失败，磁盘可能已满");
    case QFileDevice::ReadError:
        return QStringLiteral("读取失败，文件或磁盘可能已损坏");
    case QFileDevice::RenameError:
    case QFileDevice::RemoveError:
    case QFileDevice::CopyError:
        return QStringLiteral("不能替换原有的文件，它可能正被其他程序使用");
    default:
        return QStringLiteral("文件操作失败");
    }
}
