#pragma once
// The two help windows: expression builder help (Form3) and bookmark help (Form4). Each opening
// makes a new modeless window.
#include <QScrollArea>

#include "app/shell/shell.h"

namespace vekt {

struct Workbench;

class HelpWindow : public QScrollArea {
    Q_OBJECT
public:
    // `which` is 3 or 4.
    HelpWindow(Workbench& wb, int which);
};

}  // namespace vekt
