#pragma once
// Where each tab page of the control table sits: on the start pages (tabControl14), inside the
// "Input/Output" page (tabControl2), on the main pages (tabControl1), or on a page that is never
// shown. Pages named by no list sit on the main pages in the order they first appear.
#include <string>

namespace vekt {

enum class PageHome { Frame, StartPages, InputOutput, MainPages, Hidden };

PageHome page_home(const std::string& page);

}  // namespace vekt
