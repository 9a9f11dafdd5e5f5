/*
 * Turns free text into file names and table cells that cannot break the path or the row they are
 * put in.
 */
#include "export/save_inputs.h"

#include <filesystem>

namespace vekt {

std::string safe_name_part(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where `char` is signed, bytes above 0x7f are negative and would pass for control
        // characters; unsigned, they are kept, so UTF-8 names survive.
        const unsigned char u = static_cast<unsigned char>(ch);
        if (ch == '/' || ch == '\\' || ch == ':' || u < 0x20 || u == 0x7f) out.push_back('_');
        else out.push_back(ch);
    }
    // ".." anywhere could climb out of the folder once joined; a lone "." names the folder itself.
    std::size_t p;
    while ((p = out.find("..")) != std::string::npos) out.replace(p, 2, "_");
    if (out == ".") out = "_";
    return out;
}

std::string safe_cell_text(const std::string& text) {
    std::string out = text;
    for (char& ch : out)
        if (ch == '\t' || ch == '\r' || ch == '\n') ch = ' ';
    return out;
}

std::string join_in_folder(const std::string& folder, const std::string& name) {
    const std::string clean = safe_name_part(name);
    if (folder.empty()) return clean;
    return (std::filesystem::path(folder) / clean).string();
}

}  // namespace vekt
