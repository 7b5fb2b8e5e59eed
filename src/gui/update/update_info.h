// The version numbers of the newest release, as the update information on the update host gives them.
#pragma once

namespace calvetta::gui {

class UpdateInfo
{};

} // namespace calvetta::gui
