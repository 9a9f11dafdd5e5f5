#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "ui/qt/main_window.h"

namespace vekt {
namespace {

TEST(MainWindow, WidgetsCarryTheirControlNamesAndFollowTheModel) {
    testing::TestBench t;
    MainWindow w(t.wb, nullptr);
    for (const ControlDef& d : t.wb.controls.table().rows()) {
        QWidget* widget = w.widget(d.name);
        ASSERT_NE(widget, nullptr) << d.name;
        EXPECT_EQ(widget->objectName().toStdString(), d.name);
        EXPECT_EQ(widget->accessibleName().toStdString(), d.caption);
    }
    t.wb.controls.set_text("form_transparency", "25");
    EXPECT_EQ(static_cast<QLineEdit*>(w.widget("form_transparency"))->text(), "25");
}

TEST(MainWindow, CloseButtonAsksWhileAFileIsAnalysed) {
    testing::TestBench t;
    t.wb.shell.in_analyis_mode = true;
    t.fakes.prompts.answers.push_back(Answer::No);
    MainWindow w(t.wb, nullptr);
    static_cast<QPushButton*>(w.widget("close_program_button"))->click();
    ASSERT_EQ(t.fakes.prompts.shown.size(), 1u);
    EXPECT_FALSE(t.wb.controls.checked("close_app_cb"));
}

}  // namespace
}  // namespace vekt
