// What the program runs on, as the rest of the game needs to know it. One
// host backend defines these for each build: desktop/ natively, web/ in a
// page.
#pragma once

namespace platform {

// "linux", "android", "web", ...: the platform field of analytics events.
const char* HostName();
// Whether the game runs in a web page (one thread, a software-drawn test
// page, storage written back by the page).
bool HostIsPage();
// Makes what is committed to the data folder last: in a page the folder is a
// copy in memory that must be written back to the page's storage after each
// commit; natively the file system already keeps it.
void KeepDataFolderWithTheHost();
// Called as a level starts: a page takes a new version of itself that its
// service worker fetched meanwhile (never in the middle of a level), and
// says so (true: this program is about to end, the new version goes on);
// natively nothing, and false.
bool HostBetweenLevels();
// Whether this launch is the page back in the new version it took between
// two levels: the game goes on as if it had run on, though what it held in
// memory is gone. Natively never.
bool HostReopenedBetweenLevels();

}  // namespace platform
