#pragma once

#include <cstddef>
#include <string>

// One key typed into a number box drawn in the view: digits, one point, a leading minus,
// backspace and delete (which clears). Returns false when the key was refused because the box
// is full.
inline bool type_number_key(std::string& text, int key, std::size_t limit = 10) {
    if (key == '\b') {
        if (!text.empty()) text.pop_back();
    } else if (key == 0x7f) {
        text.clear();
    } else if (text.size() >= limit) {
        return false;
    } else if (key >= '0' && key <= '9') {
        text.push_back(static_cast<char>(key));
    } else if (key == '.' && text.find('.') == std::string::npos) {
        text.push_back('.');
    } else if (key == '-' && text.empty()) {
        text.push_back('-');
    }
    return true;
}
