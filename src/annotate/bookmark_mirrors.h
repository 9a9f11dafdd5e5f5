#pragma once
// Settings mirrors of the "Bookmarks" page.
#include <cstdint>

namespace vekt {

struct BookmarkMirrors {
    std::int32_t bookmark_combo_val = 0;           // selected listing entry
    std::int32_t bookmark_enabled_val = 1;         // 0 "No", 1 "Yes"
    std::int32_t bookmark_category_combo_val = 0;  // selected category
    std::int32_t load_save_bookmark_action_combo_val = 0;
    std::int32_t delete_bookmark_actions_combo_val = 0;
    std::int32_t bookmarks_autocreate_hours_combo_val = 0;
};

}  // namespace vekt
