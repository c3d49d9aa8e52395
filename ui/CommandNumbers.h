#pragma once

// The number every menu item, tool button and pop-up item carries as its tag; a tool
// button carries the number of the menu item it stands for. Menu titles have numbers too.
// Which commands need a document is said in the actions' table (ui/WindowActions.cpp).
enum Command : int {
    cmdFileMenu = 10,
    cmdNew = 11,
    cmdOpen = 12,
    cmdSave = 13,
    cmdPrint = 14,
    cmdExit = 15,
    cmdPageSetup = 16,
    cmdSaveImage = 17,
    cmdSavePdf = 18,
    cmdPrintPreview = 19,
    cmdAddMenu = 20,
    cmdAddCalendar = 21,
    cmdAddImage = 22,
    cmdAddText = 23,
    cmdPageFill = 24,
    cmdPageOutline = 25,
    cmdViewMenu = 30,
    cmdToolBar = 31,
    cmdCopyPage = 32,
    cmdTabStyleMenu = 33,
    cmdTabPositionMenu = 34,
    cmdClearPage = 35,
    cmdEditHolidays = 36,
    cmdMakeYear = 38,
    cmdOwnDays = 39,
    cmdEditMenu = 50,
    cmdUndo = 51,
    cmdRedo = 52,
    cmdEditCopy = 53, // the 編集 menu's part commands act on the selected part
    cmdEditPaste = 54,
    cmdEditDuplicate = 55,
    cmdEditDelete = 56,
    cmdEditCentreAcross = 57, // 左右中央 and 上下中央 of the selected part
    cmdEditCentreDown = 58,
    cmdSaveAs = 60,
    cmdSaveAllImages = 62, // every page with parts as numbered pictures
    cmdRecentMenu = 61,
    cmdRecentFirst = 611, // 611..618: the recent documents, newest first
    cmdRecentLast = 618,
    cmdHelpMenu = 40,
    cmdHelp = 41,
    cmdAbout = 42,
    cmdTabStyleFirst = 331, // 331..333: tabs, buttons, flat buttons
    cmdTabStyleLast = 333,
    cmdTabPositionFirst = 341, // 341..344: top, bottom, left, right
    cmdTabPositionLast = 344,
    cmdZoomIn = 371, // 371..374: the page's zoom
    cmdZoomOut = 372,
    cmdZoom100 = 373,
    cmdZoomFit = 374,
    cmdPartMenu = 1000,
    cmdEditPart = 1001,
    cmdBringToFront = 1002,
    cmdSendToBack = 1003,
    cmdDeletePart = 1004,
    cmdCopyPart = 1005,
    cmdPastePart = 1006,
    cmdDuplicatePart = 1007,
    cmdCentreAcross = 1008, // 左右中央 and 上下中央 of the part the pop-up menu is for
    cmdCentreDown = 1009,
};
