#pragma once

// Command, control, timer, message and worker operation numbers. They share one numeric
// space; menus, buttons and context menus send the same command ids.
namespace Ids {

// Application
inline constexpr int kTipOfTheDay = 106;
inline constexpr int kAppTitleString = 57344;

// Main window template and menus
inline constexpr int kMainDialog = 1790;
inline constexpr int kMainMenu = 2080;
inline constexpr int kClientContextMenu = 2060;
inline constexpr int kHostContextMenu = 2070;
inline constexpr int kQueueContextMenu = 2090;

// Session toolbar and File / Session menus
inline constexpr int kOpenSession = 1330;
inline constexpr int kCloseSession = 1200;
inline constexpr int kNewSession = 1100;
inline constexpr int kEditSession = 1230;
inline constexpr int kSaveSession = 1490;
inline constexpr int kSaveSessionAs = 1460;
inline constexpr int kExit = 1240;
inline constexpr int kConnectButton = 1640;
inline constexpr int kDisconnectButton = 1650;
inline constexpr int kSessionConnect = 1210;
inline constexpr int kSessionDisconnect = 1220;
inline constexpr int kSessionLabel = 1770;
inline constexpr int kSessionSelector = 1520;

// Trees and their labels
inline constexpr int kClientLabel = 1710;
inline constexpr int kClientTree = 1690;
inline constexpr int kHostLabel = 1720;
inline constexpr int kHostTree = 1700;

// Direction switch
inline constexpr int kDirectionLabel = 1730;
inline constexpr int kGetButton = 1630;
inline constexpr int kSendButton = 1660;

// Client commands
inline constexpr int kClientToggleSelect = 1180;
inline constexpr int kClientOpen = 1150;
inline constexpr int kClientRename = 1160;
inline constexpr int kClientDelete = 1140;
inline constexpr int kClientQueue = 1130;
inline constexpr int kClientNewDirectory = 7006;
inline constexpr int kClientRefresh = 4002;
inline constexpr int kClientTransfer = 32778;

// Host commands
inline constexpr int kHostToggleSelect = 1310;
inline constexpr int kHostOpen = 1280;
inline constexpr int kHostRename = 1290;
inline constexpr int kHostDelete = 1270;
inline constexpr int kHostQueue = 1260;
inline constexpr int kHostNewDirectory = 7007;
inline constexpr int kHostRefresh = 4001;
inline constexpr int kHostTransfer = 32777;

// Queue commands
inline constexpr int kQueueTransfer = 1420;
inline constexpr int kQueueCancelTransfer = 1421;
inline constexpr int kQueueSelectAll = 1450;
inline constexpr int kQueueClear = 1350;
inline constexpr int kQueueResetStatus = 1380;
inline constexpr int kQueueDelete = 1360;
inline constexpr int kQueueUp = 1440;
inline constexpr int kQueueDown = 1370;
inline constexpr int kQueueTop = 1410;
inline constexpr int kQueueBottom = 1340;
inline constexpr int kQueueMenuCancelTransfer = 4023;  // deliberately has no handler
inline constexpr int kQueueList = 1610;
// Queue menu "Lo&g" (Ctrl+L): shows or hides the Log pane.
inline constexpr int kQueueShowLog = 8100;

// Status line and progress bar (the worker window uses the same two numbers)
inline constexpr int kStatusLine = 1740;
inline constexpr int kProgressBar = 1620;

// Worker buttons
inline constexpr int kWorkerButton = 7009;

// Pictures (icon resource numbers). Button pictures of the main window:
inline constexpr int kIconApp = 1;
inline constexpr int kIconOpenSession = 2110;
inline constexpr int kIconCloseSession = 1880;
inline constexpr int kIconNewSession = 1850;
inline constexpr int kIconEditSession = 1920;
inline constexpr int kIconSaveSession = 2140;
inline constexpr int kIconConnectIdle = 3009;       // Connect while disconnected
inline constexpr int kIconConnectActive = 1890;     // Connect while connected
inline constexpr int kIconDisconnectActive = 1910;  // Disconnect while disconnected
inline constexpr int kIconDisconnectIdle = 3008;    // Disconnect while connected
inline constexpr int kIconGet = 3006;
inline constexpr int kIconSend = 3005;
inline constexpr int kIconClientOpen = 2303;
inline constexpr int kIconClientRename = 3001;
inline constexpr int kIconClientDelete = 2304;
inline constexpr int kIconClientQueue = 3004;
inline constexpr int kIconClientTransfer = 3048;
inline constexpr int kIconHostOpen = 2301;
inline constexpr int kIconHostRename = 3002;
inline constexpr int kIconHostDelete = 2302;
inline constexpr int kIconHostQueue = 3003;
inline constexpr int kIconHostTransfer = 3049;
inline constexpr int kIconQueueTransfer = 3034;
inline constexpr int kIconQueueCancel = 3015;
inline constexpr int kIconQueueSelectAll = 3016;
inline constexpr int kIconQueueClear = 3013;
inline constexpr int kIconWorkerIdle = 3019;
inline constexpr int kIconWorkerBusy = 3046;
inline constexpr int kIconWorkerInServerCall = 3047;
// The shared 16 x 16 image list, in image-index order 0 to 15.
inline constexpr int kIconComputer = 1940;
inline constexpr int kIconDrive = 1950;
inline constexpr int kIconFolder = 1970;
inline constexpr int kIconFile = 1960;
inline constexpr int kIconQueueRow = 3050;
inline constexpr int kIconHostConnected = 3007;
inline constexpr int kIconHostDisconnected = 3012;
inline constexpr int kIconTextFile = 3017;
inline constexpr int kIconHtmlFile = 3038;
inline constexpr int kIconImageFile = 3039;
inline constexpr int kIconControlFile = 3041;
inline constexpr int kIconDocumentFile = 3037;
inline constexpr int kIconSpreadsheetFile = 3040;
inline constexpr int kIconVideoFile = 3044;
inline constexpr int kIconAudioFile = 3043;
inline constexpr int kIconHelpFile = 3045;

// Help
inline constexpr int kHelpTopics = 57670;
inline constexpr int kHelpFinder = 57667;
inline constexpr int kHelpIndex = 57666;
inline constexpr int kHelpSupport = 32776;
inline constexpr int kAbout = 1090;

// Timers
inline constexpr int kIconTimer = 2320;
inline constexpr int kSplashTimer = 2340;
inline constexpr int kUpdateTimer = 2350;
inline constexpr int kXferTimer = 2360;

// Worker window (template 1840)
inline constexpr int kWorkerDialog = 1840;
inline constexpr int kWorkerCancel = 1110;
inline constexpr int kWorkerStatus = 1550;
inline constexpr int kWorkerAnimation = 1600;
inline constexpr int kWorkerElapsed = 1740;
inline constexpr int kWorkerProgress = 1620;

// Worker operation codes
inline constexpr int kOpFileTransferComplete = 4007;
inline constexpr int kOpFileTransfer = 4008;
inline constexpr int kOpOpenFile = 4009;
inline constexpr int kOpFinished = 4010;
inline constexpr int kOpTreeHost = 4013;
inline constexpr int kOpRemoveHostFile = 4024;
inline constexpr int kOpRemoveHostDirectory = 4025;
inline constexpr int kOpRenameHostFile = 4026;
inline constexpr int kOpNewHostDirectory = 7008;
inline constexpr int kOpConnectOnly = 7010;
inline constexpr int kOpListHostFolder = 7011;

// Tree walk operation codes
inline constexpr int kWalkDelete = 1000;
inline constexpr int kWalkOpen = 1010;
inline constexpr int kWalkQueue = 1020;
inline constexpr int kWalkRename = 1030;

// Session editor (template 1780)
inline constexpr int kSessionEditorDialog = 1780;
inline constexpr int kEditorServer = 1510;
inline constexpr int kEditorKnownServers = 1531;
inline constexpr int kEditorUser = 1530;
inline constexpr int kEditorPassword = 1570;
inline constexpr int kEditorHomeFolder = 1002;
inline constexpr int kEditorConnections = 1540;
inline constexpr int kEditorConnectionsSpin = 1670;
inline constexpr int kEditorTimeout = 1590;
inline constexpr int kEditorTimeoutSpin = 1680;
// The run's speed limits (kB/s), beside Connections and Timeout.
inline constexpr int kEditorDownloadLimit = 1592;
inline constexpr int kEditorUploadLimit = 1593;
// What a transfer does with a target that exists ("Ask" or an answer chosen ahead).
inline constexpr int kEditorExistingTarget = 1594;
inline constexpr int kEditorOk = 1320;
inline constexpr int kEditorCancel = 1110;

// Name entry (template 1810)
inline constexpr int kRenameDialog = 1810;
inline constexpr int kRenameOldName = 1760;
inline constexpr int kRenameNewName = 1560;

// Text file editor (template 1830)
inline constexpr int kFileEditorDialog = 1830;
inline constexpr int kEditorNewText = 1481;
inline constexpr int kEditorOpenLocal = 1471;
inline constexpr int kEditorSaveLocal = 1480;
inline constexpr int kEditorSaveToHost = 1470;
inline constexpr int kEditorClose = 9007;
inline constexpr int kEditorFileName = 1750;
inline constexpr int kEditorProgress = 1620;
inline constexpr int kEditorText = 1580;
inline constexpr int kIconEditorNew = 3014;
inline constexpr int kIconEditorOpen = 3035;
inline constexpr int kIconEditorSaveLocal = 2130;
inline constexpr int kIconEditorSaveToHost = 2120;
inline constexpr int kIconEditorClose = 3036;

// Tip of the day (template 105)
inline constexpr int kTipDialog = 105;
inline constexpr int kTipPicture = 1000;
inline constexpr int kTipText = 1004;
inline constexpr int kTipShowOnStartUp = 1001;
inline constexpr int kTipNext = 1002;

// Splash (template 1820)
inline constexpr int kSplashDialog = 1820;

// Standard dialog results / buttons
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

}  // namespace Ids
