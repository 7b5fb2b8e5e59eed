// What ends the example early: a reason that is said to the user as it stands.
#pragma once

#include <stdexcept>

#include <QString>

namespace calvetta::example {

class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString& reason) : std::runtime_error(reason.toStdString()) {}
    QString reason() const { return QString::fromStdString(what()); }
};

} // namespace calvetta::example
