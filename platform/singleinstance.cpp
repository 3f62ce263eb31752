#include "platform/singleinstance.h"

#include <QDir>
#include <QStandardPaths>

namespace orvex {

SingleInstance::SingleInstance() = default;
SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    return dir + QStringLiteral("/Varn-Orvex.lock");
}

bool SingleInstance::tryLock() {
    if (lock_ && lock_->isLocked())
        return true;
    lock_ = std::make_unique<QLockFile>(lockPath());
    lock_->setStaleLockTime(0); // a lock is stale only when its process is gone
    return lock_->tryLock(0);
}

void SingleInstance::release() {
    if (lock_)
        lock_->unlock();
}

} // namespace orvex
