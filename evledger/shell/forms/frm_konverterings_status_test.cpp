/*
 * Builds the real status window, checks its fixed layout, and drives it through the progress
 * interface in the order an upgrade uses: a maximum first, then one call for each finished step or
 * line. The counts are read back from the bars themselves, and a picture of the window is saved at
 * the end.
 */
#include "evledger/shell/forms/frm_konverterings_status.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QProgressBar>

#include <filesystem>

#include "framework/controls/test_application.h"
#include "framework/testing/layout_check.h"

namespace kv {
namespace {

TEST(KonverteringsStatusTest, TheBarsCountStepsAndLinesAtTheirPlaces) {
    TfrmKonverteringsStatus form("    Konverterer ejendomsdatabase...");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), "    Konverterer ejendomsdatabase...");
    EXPECT_EQ(form.height(), 112);
    EXPECT_EQ(form.barKonverteringsStatus->geometry(), QRect(16, 8, 393, 25));
    EXPECT_EQ(form.barScriptStatus->geometry(), QRect(16, 48, 393, 25));

    TUpgradeProgress& p = form;
    p.StartSteps(14);
    p.StartScript(3);
    p.LineDone();
    p.LineDone();
    p.StepDone();
    p.ProcessMessages();
    EXPECT_EQ(form.barKonverteringsStatus->maximum(), 14);
    EXPECT_EQ(form.barKonverteringsStatus->value(), 1);
    EXPECT_EQ(form.barScriptStatus->maximum(), 3);
    EXPECT_EQ(form.barScriptStatus->value(), 2);
    // The new script takes the line bar from 2 of 3 back to 0 of 1; the first LineDone fills it
    // and the second changes nothing.
    p.StartScript(1);
    EXPECT_EQ(form.barScriptStatus->value(), 0);
    p.LineDone();
    p.LineDone(); // a bar never runs past its maximum
    EXPECT_EQ(form.barScriptStatus->value(), 1);

    // A picture for the eye, not a comparison.
    QCoreApplication::processEvents();
    kvtest::SaveCheckedPicture(&form, KV_EV_RENDER_DIR, "evledger_konvertering.png");
}

} // namespace
} // namespace kv
