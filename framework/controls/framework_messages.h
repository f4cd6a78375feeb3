// The framework's numbered messages between forms, controls, grids and the main form (1424-1623).
#pragma once

#include <QPoint>

#include <cstdint>

namespace kv {

// WParam, LParam and results: wide enough for a pointer, as the values often are one.
using KvParam = std::intptr_t;

// The numbers stay fixed: forms and controls of different modules exchange them. Numbers without
// a name here are not used by the framework; a class without a handler for a number answers 0.
enum KvMessage : int {
    KV_MSGFIRST = 1424,
    KV_MSGLAST = 1623,

    // Forms and the main form
    KV_SPLITDOWN = 1424,
    KV_SPLITUP = 1425,
    KV_SPLITMOVE = 1426,
    KV_FORMCOLOR = 1429,
    KV_ISPANELFORM = 1430,
    KV_FORMSETACTIVE = 1431,
    KV_ISFORMACTIVE = 1432,
    KV_FORMCREATED = 1433,
    KV_IGNOREPROPSHEET = 1434,
    KV_MAINKEY = 1435,
    KV_DIALOGUNLOCK = 1436,
    KV_DIALOGLOCK = 1437,
    KV_RELEASEFORM = 1438,
    KV_FORMKEY = 1439,
    KV_UPDATEDEFAULT = 1440,
    KV_CONTROLFOCUSED = 1441,
    KV_SETUPLOADED = 1442,
    KV_ACTIVEFORMCHANGED = 1443,
    KV_FORMINITIALIZED = 1444,
    KV_CANCLOSE = 1445,
    KV_MERGEMENU = 1446,
    KV_PROPSHEET = 1447,
    KV_MODULENUMBER = 1448,
    KV_ISRESTART = 1449,
    KV_POPUPITEM = 1450,
    KV_GETSTARTOPTION = 1451,
    KV_FOCUSFORM = 1452,
    KV_SETBUSY = 1453,
    KV_KEYSTOOWNER = 1454,
    KV_ISMODALPOPUP = 1455,
    KV_WASACTIVATED = 1456,
    KV_SUPPRESSFOCUS = 1457,
    KV_GRIDVISIBLE = 1458,
    KV_GLOBALSET = 1469,
    KV_GLOBALDELIVER = 1470,
    KV_GLOBALREGISTER = 1471,
    KV_GLOBALUNREGISTER = 1472,
    KV_GLOBALALLOW = 1473,
    KV_GLOBALCHANGEALLOWED = 1474,

    // Grids and their in-cell editors
    KV_GRIDLEFT = 1480,
    KV_GRIDUP = 1481,
    KV_GRIDRIGHT = 1482,
    KV_GRIDDOWN = 1483,
    KV_GRIDGOTOCELL = 1484,
    KV_GRIDMODALPOPUP = 1485,
    KV_GRIDPAGEUP = 1486,
    KV_GRIDPAGEDOWN = 1487,
    KV_GRIDCLICK = 1488,
    KV_GRIDDROPDOWN = 1489,
    KV_GRIDCOLUMNLIST = 1490,
    KV_GRIDLIMITS = 1491,
    KV_GRIDPOPUP = 1493,
    KV_GRIDESCAPE = 1494,
    KV_EDITORSHOWN = 1496,
    KV_GRIDCURRENTEDITOR = 1497,
    KV_GRIDHIDEEDITORS = 1498,
    KV_GRIDCELLMODIFIED = 1499,
    KV_GETGRID = 1510,
    KV_POSTEDIT = 1512,
    KV_GETGRIDWINDOW = 1513,
    KV_GRIDACCEPTCELL = 1514,
    KV_GRIDAUTOSKIP = 1515,
    KV_GRIDHOME = 1516,
    KV_GRIDEND = 1517,
    KV_GRIDCURRENTCELL = 1518,

    // The control protocol and the host services
    KV_CANCOPY = 1529,
    KV_CANCUT = 1530,
    KV_CANPASTE = 1531,
    KV_PREVPAGE = 1532,
    KV_NEXTPAGE = 1533,
    KV_SAVEDATA = 1534,
    KV_CANUNDO = 1535,
    KV_MENUSETUPLEVEL = 1536,
    KV_MENUSETUPMEMBER = 1537,
    KV_MENUSETUPUSER = 1538,
    KV_SETUPCHANGED = 1539,
    KV_SCALED = 1540,
    KV_GRIDREFRESH = 1541,
    KV_GRIDRELAYOUT = 1542,
    KV_CONTROLSTATE = 1543,
    KV_SETPAGEENABLED = 1544,
    KV_FOCUSOUTBACK = 1545,
    KV_FOCUSNEXT = 1546,
    KV_FOCUSPREV = 1547,
    KV_FOCUSENTRY = 1548,
    KV_CANLEAVEGROUP = 1549,
    KV_SHORTCUT = 1550,
    KV_HANDLEMENUITEM = 1551,
    KV_CANEXIT = 1552,
    KV_GETTABORDER = 1553,
    KV_GETTABPARENT = 1554,
    KV_POPUPMENU = 1555,
    KV_SELECTITEM = 1556,
    KV_CLICK = 1557,
    KV_ENTER = 1558,
    KV_EXIT = 1559,
    KV_FORMINITDATA = 1560,
    KV_FORMINITDONE = 1561,
    KV_ISGRID = 1562,
    KV_GRIDSTART = 1563,
    KV_GETEDITGRID = 1564,
    KV_SELECTION = 1565,
    KV_REPAINTTABS = 1566,
    KV_REENABLE = 1567,
    KV_TOOLMERGE = 1568,
    KV_ISSUITECONTROL = 1569,
    KV_GETEXPLOSION = 1570,
    KV_BEGINHIDE = 1571,
    KV_ENDHIDE = 1572,
    KV_HASSETUP = 1573,
    KV_PAGEHINT = 1574,
    KV_CLOSEMETHOD = 1575,
    KV_MENUHIDDEN = 1576,
    KV_FINDWINCONTROL = 1577,
    KV_SETFOCUSWINDOW = 1578,
    KV_FREESUBSCRIBE = 1579,
    KV_FREEWINDOW = 1580,
    KV_HIDDENSECONDS = 1581,
    KV_HOSTMSGBOX = 1582,
    KV_HOSTSETUPDB = 1583,
    KV_HOSTRECORD = 1584,
    KV_PLAYNEXT = 1585,
    KV_UPDATEDISABLED = 1586,
    KV_RETURNTOMENU = 1587,
    KV_HINTMOUSE = 1588,
    KV_VISIBLECHANGED = 1589,
    KV_RUNSWITHOUTMENU = 1590,
    KV_GRIDWHEEL = 1591,
    KV_SETFLAG = 1594,
    KV_GETFLAG = 1595,
    KV_MENUACTIVATE = 1623,
};

inline constexpr bool IsFrameworkMessage(int msg) {
    return msg >= KV_MSGFIRST && msg <= KV_MSGLAST;
}

// The shift bits of KV_MAINKEY and KV_SHORTCUT.
enum : int { KvShiftCtrl = 1, KvShiftShift = 2, KvShiftAlt = 4 };

// Bit 24 of a key's data (KV_FORMKEY): the key is the Enter of the numeric keypad.
inline constexpr KvParam KvKeyDataExtended = KvParam{1} << 24;

// The flags of KV_SETFLAG and KV_GETFLAG.
enum TKvSharedFlag : int { FlagFocusDone = 0, FlagMenuActive = 1, FlagFocusIntoPage = 2 };

// A screen point in one parameter (KV_POPUPMENU): x in the low word, y in the high word.
inline KvParam PackScreenPoint(QPoint point) {
    return static_cast<KvParam>(static_cast<std::uint16_t>(point.x())) |
           (static_cast<KvParam>(static_cast<std::uint16_t>(point.y())) << 16);
}
inline QPoint UnpackScreenPoint(KvParam value) {
    return {static_cast<std::int16_t>(value & 0xFFFF), static_cast<std::int16_t>((value >> 16) & 0xFFFF)};
}

template <class T> KvParam ToParam(T* pointer) {
    return reinterpret_cast<KvParam>(pointer);
}
template <class T> T* FromParam(KvParam value) {
    return reinterpret_cast<T*>(value);
}

} // namespace kv
