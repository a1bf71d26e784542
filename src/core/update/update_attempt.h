#pragma once

#include <QString>

namespace pw {

// How an installation attempt ended; the message is shown to the reader as it is.
struct UpdateAttempt
{
    bool success = false;
    QString message;
};

// The texts of the progress dialog's outcomes.
namespace UpdateMessages {
inline constexpr char emptyUrl[] = "下载地址为空";
inline constexpr char insecureUrl[] = "下载地址不安全，已中止（仅允许 https）";
inline constexpr char downloadFailed[] = "下载失败，请检查网络后重试";
inline constexpr char verifyFailed[] = "文件校验失败，请重新下载";
inline constexpr char launcherFailed[] = "启动更新器失败";
inline constexpr char installing[] = "正在更新，请稍候...";
} // namespace UpdateMessages

} // namespace pw
