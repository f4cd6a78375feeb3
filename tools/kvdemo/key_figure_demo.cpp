// The demonstration's key-figure table.
#include "tools/kvdemo/key_figure_demo.h"

#include "framework/grids/consequence_table.h"

namespace kvdemo {

using namespace kv;

// Gives a key-figure table two callbacks: the first declares three groups holding key numbers 1 to
// 4, the second fills in fixed texts for the key number it is asked about. The numbers tie the two
// together, so a key number added to the first needs its own case in the second. Neither callback
// captures anything, so they do not depend on this call's scope.
void DefineDemoKeyFigures(TKvConsequenceTable& table) {
    table.OnGetTypeDef = [](TKvKeyNumberArray& kna) {
        kna.DefineGroup(1, "Kvælstof");
        kna.DefineKeyNumber(1, "Kvote");
        kna.DefineKeyNumber(2, "Tilført");
        kna.DefineGroup(2, "Areal");
        kna.DefineKeyNumber(3, "Afgrøder");
        kna.DefineGroup(3, "Husdyr");
        kna.DefineKeyNumber(4, "Dyreenheder");
    };
    table.OnGetData = [](int keyNo, int, TKvKeyNumberDatArray& data) {
        data.Clear();
        switch (keyNo) {
        case 1:
            data.GetItem(1) = {"N-kvote", "12.480", "kg N"};
            data.GetItem(2) = {"Pr. ha", "128,4", "kg N/ha"};
            break;
        case 2:
            data.GetItem(1) = {"Handelsgødning", "7.215,5", "kg N"};
            data.GetItem(2) = {"Husdyrgødning", "4.870", "kg N"};
            data.GetItem(3) = {"Udnyttelse", "75", "%"};
            break;
        case 3:
            data.GetItem(1) = {"Vårbyg", "42,15", "ha"};
            data.GetItem(2) = {"Vinterhvede", "38,6", "ha"};
            data.GetItem(3) = {"Græs", "16,42", "ha"};
            break;
        // Key number 4 comes here, and so would a number without a case of its own.
        default:
            data.GetItem(1) = {"Malkekøer", "112,5", "DE"};
            break;
        }
    };
}

} // namespace kvdemo
