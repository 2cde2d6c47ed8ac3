#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Platform {

// Whether `address` may be handed to the desktop: an http:// or https:// address (scheme in any
// case) with something after the scheme, and no blank, control character, quote or backslash
// anywhere in it.
bool IsOpenableLink(std::string_view address);

// Hands a web address to the desktop's opener ("xdg-open" with the address as its only argument;
// no shell, so nothing in the text can become a command). Anything IsOpenableLink refuses is not
// started. True when the opener was started; otherwise `why` (when given) says why not. The
// opener's own outcome is not waited for: when it fails, the log says why. The opener gets the
// environment the program was started with (see OwnEnvironment.h).
bool OpenLink(const std::string& address, std::string* why = nullptr);

// Tests put their own launcher in place of the real one (it gets the program name and its single
// argument); an empty function restores the real one.
using LinkLauncher = std::function<bool(const std::string& program, const std::string& argument)>;
void SetLinkLauncherForTesting(LinkLauncher launcher);

}  // namespace Platform
