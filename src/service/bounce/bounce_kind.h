// The kinds of returned mail that the classifier tells apart. The numbers are the results that the
// returned-mail policy acts on and that its log lines show; they never change.
#pragma once

namespace calvetta::service::bounce {

enum class BounceKind : int
{
    NotBounce = 0,
    Hard = 1,
    Soft = 2,
    GeneralWithoutAddress = 3,
    GeneralWithAddress = 4, // no check gives it; it exists as a number with a description
    SenderBlocked = 5,
    AutoReply = 6,
    Transient = 7,
    Subscribe = 8, // no check gives it
    Unsubscribe = 9,
    Virus = 10,
    Suspected = 11,
    Challenge = 12,
    AddressChange = 13, // no check gives it
    RelaySuccess = 14,
    AbuseReport = 15,
};

} // namespace calvetta::service::bounce
