#include "platform/service_manager/account_access.h"

#include <algorithm>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace calvetta::service {

namespace {

constexpr int kOwnerShift = 6;
constexpr int kGroupShift = 3;
constexpr int kGroupsAtFirst = 64;

} // namespace

QString DescribeAccess(const AccessProblem& problem, const QString& account)
{
    switch (problem.refusal) {
    case AccessRefusal::None:
        break;
    case AccessRefusal::NoSuchAccount:
        return QStringLiteral("The user account name specified in the parameter does not exist.");
    case AccessRefusal::NoDataFolder:
        return QStringLiteral("no data directory is set for the account %1 to reach").arg(account);
    case AccessRefusal::CannotEnter:
        return QStringLiteral("the account %1 cannot enter %2").arg(account, problem.path);
    case AccessRefusal::Missing:
        return QStringLiteral("%1 does not exist").arg(problem.path);
    case AccessRefusal::CannotRead:
        return QStringLiteral("the account %1 cannot read %2").arg(account, problem.path);
    case AccessRefusal::CannotWrite:
        return QStringLiteral("the account %1 cannot write in %2").arg(account, problem.path);
    }
    return {};
}

std::optional<AccountAccess> AccountAccess::Find(const QString& name)
{
    const QByteArray encoded = name.toLocal8Bit();
    const passwd* account = ::getpwnam(encoded.constData());
    if (!account)
        return std::nullopt;
    std::vector<gid_t> groups(kGroupsAtFirst);
    int count = kGroupsAtFirst;
    // A first call with too small a list says how many there are.
    if (::getgrouplist(encoded.constData(), account->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        ::getgrouplist(encoded.constData(), account->pw_gid, groups.data(), &count);
    }
    groups.resize(static_cast<std::size_t>(count));
    return AccountAccess(name, account->pw_uid, std::move(groups));
}

AccountAccess::AccountAccess(QString name, uid_t user, std::vector<gid_t> groups)
    : m_name(std::move(name)), m_user(user), m_groups(std::move(groups))
{}

AccessProblem AccountAccess::Problem(const QString& path, int needed) const
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (qsizetype slash = absolute.indexOf(QLatin1Char('/'), 1); slash > 0;
         slash = absolute.indexOf(QLatin1Char('/'), slash + 1))
        if (!May(absolute.left(slash), X_OK))
            return {AccessRefusal::CannotEnter, absolute.left(slash)};
    if (!QFileInfo::exists(absolute))
        return {AccessRefusal::Missing, absolute};
    if ((needed & R_OK) && !May(absolute, R_OK))
        return {AccessRefusal::CannotRead, absolute};
    if ((needed & W_OK) && !May(absolute, W_OK))
        return {AccessRefusal::CannotWrite, absolute};
    if ((needed & X_OK) && !May(absolute, X_OK))
        return {AccessRefusal::CannotEnter, absolute};
    return {};
}

bool AccountAccess::May(const QString& path, int access) const
{
    if (m_user == 0)
        return true;
    struct stat info
    {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    int shift = 0; // the rest of the world
    if (info.st_uid == m_user)
        shift = kOwnerShift;
    else if (std::find(m_groups.begin(), m_groups.end(), info.st_gid) != m_groups.end())
        shift = kGroupShift;
    const auto bits = static_cast<mode_t>(access);
    return ((info.st_mode >> shift) & bits) == bits;
}

QString ChangeableByOthers(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return QStringLiteral("%1 does not exist").arg(path);
    for (QString step = canonical;; step = QFileInfo(step).absolutePath()) {
        struct stat info
        {};
        if (::stat(QFile::encodeName(step).constData(), &info) != 0)
            return QStringLiteral("%1 cannot be read").arg(step);
        if (info.st_uid != 0 || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            return QStringLiteral("%1 may be changed by another account than root").arg(step);
        if (step == QStringLiteral("/"))
            return {};
    }
}

} // namespace calvetta::service
