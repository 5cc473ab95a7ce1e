/*
 * Tests the bed data model: message strings of devices and parameter values, grouping parameters
 * by device name, and copying device lists.
 */
#include "protocol/model/uClasses.h"

#include <gtest/gtest.h>

TEST(BedModel, MessageStringsJoinWithBlanks)
{
    // The string joins id, name and status; the fourth and fifth constructor arguments do not
    // appear in it.
    EXPECT_EQ(TDeviceInfo("D7", "Pump A", 400, "3", false).MessageString(), "D7 Pump A 400");
    // A status of -1 is printed as it is.
    EXPECT_EQ(TDeviceInfo("D8", "Monitor", -1, "", true).MessageString(), "D8 Monitor -1");
    EXPECT_EQ(TParameterValue("SpO2", "97").MessageString(), "SpO2 97");
}

TEST(BedModel, ParametersGroupByExactNameInOrderOfFirstAppearance)
{
    TParameterDevices groups;
    AddParameterToGroup(groups, "Monitor", {"HR", "80", "bpm"});
    AddParameterToGroup(groups, "Pump 1", {"Rate", "5", "ml/h"});
    AddParameterToGroup(groups, "Monitor", {"SpO2", "97", "%"});
    // Names are matched case-sensitively, so "monitor" opens a third group after "Pump 1".
    AddParameterToGroup(groups, "monitor", {"NIBP", "120/80", "mmHg"});

    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].Name(), "Monitor");
    ASSERT_EQ(groups[0].Parameters().size(), 2u);
    EXPECT_EQ(groups[0].Parameters()[0].Id(), "HR");
    EXPECT_EQ(groups[0].Parameters()[1].Id(), "SpO2");
    EXPECT_EQ(groups[0].Parameters()[1].Value(), "97");
    EXPECT_EQ(groups[0].Parameters()[1].Type(), "%");
    EXPECT_EQ(groups[1].Name(), "Pump 1");
    EXPECT_EQ(groups[2].Name(), "monitor");
}

TEST(BedModel, CopiedDeviceListIsIndependent)
{
    TDeviceList received{{"D1", "Pump", 0, "1", false}, {"D2", "Gateway", 100, "", true}};
    // The copy is taken before the received list is changed and emptied.
    TDeviceList kept = received;
    received[0].SetStatus(500); // shown as error, the stored copy keeps the 0
    received.clear();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].Status(), 0);
    EXPECT_TRUE(kept[1].IsGateway());
}
