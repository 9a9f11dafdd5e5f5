// Behavioural cascade structure files: any text reads without a fault; a refused text leaves the
// tree as it was and says why; an accepted one holds no more roots, records or k-means nodes than
// the tables do, and written again reads back as the same tree.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vis/cascade.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CascadeTree before;
    before.behavioural_cascade_roots = {1};
    before.behav_cascade_first_layer = {0};
    CascadeTree t = before;
    std::string error;
    if (!cascade_structure_read(text, t, error)) {
        if (error.empty() || !(t == before)) __builtin_trap();
        return 0;
    }
    if (t.behavioural_cascade_roots.size() > static_cast<std::size_t>(cascade_max_roots)) __builtin_trap();
    if (t.cherry_struct.size() > static_cast<std::size_t>(cascade_max_records)) __builtin_trap();
    for (const CascadeRecord& r : t.cherry_struct)
        if (r.k < 0 || r.k > cascade_max_nodes_k) __builtin_trap();
    for (std::size_t i = 0; i < t.behaviour_cascade_addresses.size(); ++i)
        for (int layer = 0; layer < 4; ++layer)
            for (int cell = 0; cell < 4; ++cell)
                if (cascade_pointer_address(t, static_cast<int>(i), layer, cell) <= 0) __builtin_trap();
    CascadeScene scene;
    cascade_tree_lines(t, scene);
    CascadeTree again;
    if (!cascade_structure_read(cascade_structure_text(t), again, error) || !(again == t)) __builtin_trap();
    return 0;
}
