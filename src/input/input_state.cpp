/*
 * Pairs each layout flag with its name through a pointer to member, so that code can walk the
 * flags as data instead of naming them one by one. The table is built once and shared by its
 * callers; the listing function reads a flags object through it and gathers the names of those
 * that are true. Neither function changes a flag.
 */
#include "input/input_state.h"

namespace vekt {

// Rows follow the declaration order of LayoutFlags, and each name is spelled like its member.
// Nothing ties the table to the struct at compile time: a flag added there without a row here
// still takes part in operator==, but is missed by whatever walks this table.
const std::vector<LayoutFlagName>& layout_flag_names() {
    // Built on the first call and kept for the rest of the program, which is why a reference to it
    // can be returned.
    static const std::vector<LayoutFlagName> table = {
        {"finger_acc", &LayoutFlags::finger_acc},
        {"cap_file", &LayoutFlags::cap_file},
        {"cat_file", &LayoutFlags::cat_file},
        {"vekt_file", &LayoutFlags::vekt_file},
        {"orv_file", &LayoutFlags::orv_file},
        {"ksa_file", &LayoutFlags::ksa_file},
        {"raw", &LayoutFlags::raw},
        {"old", &LayoutFlags::old},
        {"csv", &LayoutFlags::csv},
        {"col_file", &LayoutFlags::col_file},
        {"lidar", &LayoutFlags::lidar},
        {"cyto", &LayoutFlags::cyto},
        {"vic", &LayoutFlags::vic},
        {"acc", &LayoutFlags::acc},
        {"mag", &LayoutFlags::mag},
        {"tmp", &LayoutFlags::tmp},
        {"prs", &LayoutFlags::prs},
        {"anlg", &LayoutFlags::anlg},
        {"mag_speed_sensor", &LayoutFlags::mag_speed_sensor},
        {"keller", &LayoutFlags::keller},
        {"gps", &LayoutFlags::gps},
        {"graphene_sensor", &LayoutFlags::graphene_sensor},
        {"acc_mag_only", &LayoutFlags::acc_mag_only},
        {"acc_only", &LayoutFlags::acc_only},
        {"fly_wire_loaded", &LayoutFlags::fly_wire_loaded},
        {"fire_wire_tp", &LayoutFlags::fire_wire_tp},
        {"f60", &LayoutFlags::f60},
        {"thirty_two_gb_card", &LayoutFlags::thirty_two_gb_card},
        {"issue3b", &LayoutFlags::issue3b},
        {"issue3f", &LayoutFlags::issue3f},
        {"chopped_file", &LayoutFlags::chopped_file},
        {"calc_pressure_on_load", &LayoutFlags::calc_pressure_on_load},
        {"dual_keller", &LayoutFlags::dual_keller},
        {"dual_keller_mag_acc", &LayoutFlags::dual_keller_mag_acc},
        {"new_flywire_2", &LayoutFlags::new_flywire_2},
        {"calc_mini_pressure_on_load", &LayoutFlags::calc_mini_pressure_on_load},
        {"acc_mag_32gb", &LayoutFlags::acc_mag_32gb},
        {"loading_pebble_data_acc_mag", &LayoutFlags::loading_pebble_data_acc_mag},
        {"pebble_acc_mag_temp_pressure_40130404", &LayoutFlags::pebble_acc_mag_temp_pressure_40130404},
        {"structure_type_SAU", &LayoutFlags::structure_type_SAU},
        {"structure_type_SWE", &LayoutFlags::structure_type_SWE},
        {"calc_pressure_mag_on_load", &LayoutFlags::calc_pressure_mag_on_load},
        {"graphene_bendy_sensor", &LayoutFlags::graphene_bendy_sensor},
        {"pebble_quilmar_dont_switch_mag_yz", &LayoutFlags::pebble_quilmar_dont_switch_mag_yz},
        {"digital_light_no_batt", &LayoutFlags::digital_light_no_batt},
        {"tobrey", &LayoutFlags::tobrey},
        {"daily_duty_cycle", &LayoutFlags::daily_duty_cycle},
        {"GPS_recovery", &LayoutFlags::GPS_recovery},
        {"gps_transfer", &LayoutFlags::gps_transfer},
        {"dud_file", &LayoutFlags::dud_file},
        {"rawpartial", &LayoutFlags::rawpartial},
        {"inputcorrect", &LayoutFlags::inputcorrect},
        {"quilmar_recovery_file", &LayoutFlags::quilmar_recovery_file},
        {"orvena_remag", &LayoutFlags::orvena_remag},
        {"orvena_acc_only", &LayoutFlags::orvena_acc_only},
        {"orvena2", &LayoutFlags::orvena2},
        {"orvena20_865Hz", &LayoutFlags::orvena20_865Hz},
        {"orvena20_acc_1000Hz", &LayoutFlags::orvena20_acc_1000Hz},
        {"orvena_magwheel", &LayoutFlags::orvena_magwheel},
        {"kitchen_sink", &LayoutFlags::kitchen_sink},
    };
    return table;
}

// With acc, mag and ksa_file true the result is ksa_file, acc, mag, whatever order they were set
// in; with no flag set it is empty.
std::vector<std::string> set_layout_flags(const LayoutFlags& flags) {
    std::vector<std::string> out;
    for (const LayoutFlagName& f : layout_flag_names()) {
        // The row's member pointer picks the bool out of this flags object; the row itself holds
        // no state of a file.
        if (flags.*(f.member)) out.emplace_back(f.name);
    }
    return out;
}

}  // namespace vekt
