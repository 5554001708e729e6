// The refusals of a texture picture, which texmap-render and the web page
// give in the same words. Each is a template whose %1, %2, ... the front end
// fills in one pass as Qt's QString::arg fills several at once: texmap-render
// fills them with its own texts (a file name as the user typed it, a reason
// in the user's locale), the page with a file's name and the browser's
// reason. When one changes, texmap-render's tests (tests/cli) and the page's
// (web/tests/textures.test.js) read the new words.
#pragma once

#include <string_view>

namespace texmap {

// %1 the file's name, %2 why it could not be read (the file system's or the
// picture decoder's words).
inline constexpr std::string_view kTextureUnreadable = "Cannot read the texture picture '%1': %2.";

// %1 the file's name, %2 and %3 the picture's width and height, %4 the
// texture's side (kTextureSize) that both must reach.
inline constexpr std::string_view kTextureTooSmall =
    "The texture picture '%1' is %2x%3 pixels; it must be at least %4x%4.";

}  // namespace texmap
