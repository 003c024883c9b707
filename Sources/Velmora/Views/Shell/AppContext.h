#pragma once

class DeletionConfirmationQueue;
class DeviceManager;
class FavoritesManager;
class LanguageManager;
class SyncManager;
class UpdateCheckerService;

// The application-wide objects that every main window shares, handed to each window and on to its
// views in place of looking them up globally. The application object owns them for the whole run;
// windows and views only refer to them. A further shared object is one more member here.
struct AppContext {
    DeviceManager& deviceManager;
    FavoritesManager& favoritesManager;
    LanguageManager& languageManager;
    UpdateCheckerService& updateChecker;
    SyncManager& syncManager;
    // The deletion questions of every sync run, asked by the application one at a time.
    DeletionConfirmationQueue& deletionConfirmations;
};
