# The Qt application targets: framework layer over Qt, CTessaryApp, CMainFrame, dialogs.
include(dialogs.cmake)
