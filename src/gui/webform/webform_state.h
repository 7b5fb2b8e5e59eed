// The web form wizard's choices, held by the main program's state so that they survive from one run of
// the wizard to the next.
#pragma once

namespace calvetta::gui {

struct WebformState
{};

} // namespace calvetta::gui
