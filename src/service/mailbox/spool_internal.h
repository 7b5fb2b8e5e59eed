// Between the spooler and its forwards: one forward with the kind of its failure, which tells the
// spooler whether the entry stays.
#pragma once

#include "service/mailbox/outgoing_mail.h"

#include <QString>

namespace calvetta::service {

struct ListWork;

// Forwards the saved message spool/<fileName> to the list's forward address. The error is empty when it
// went out; a saved message that cannot be loaded counts as refused, since it never will load.
Delivery Forward(ListWork& work, const QString& fileName);

} // namespace calvetta::service
