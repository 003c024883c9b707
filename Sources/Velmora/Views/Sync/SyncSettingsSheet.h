#pragma once

#include "ViewModels/Sync/SyncSettingsEditor.h"

#include <QDialog>

class FilePanels;
class PlainLabel;
class QCheckBox;
class QComboBox;
class QLabel;

// The sheet that edits one sync pair: its computer folder, mode and deletion or move option, saved or
// dropped, or the pair removed. Its rules and texts are SyncSettingsEditor's. Open it with open().
class SyncSettingsSheet : public QDialog {
    Q_OBJECT
public:
    // Its size at the usual font; a larger font makes it as large as its content needs.
    static constexpr QSize size { 480, 440 };

    SyncSettingsSheet(SyncManager& syncManager, const SyncPair& pair, FilePanels& panels, QWidget* parent = nullptr);

    const SyncSettingsEditor& editor() const { return m_editor; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The sheet is of one size, its usual one or the one its content needs, the wrapped explanations
    // of the chosen mode included.
    void fitToContent();
    QWidget* createHeader();
    QWidget* createInformation();
    QWidget* createConfiguration();
    QWidget* createFooter();
    void selectComputerFolder();
    void showMode();

    SyncSettingsEditor m_editor;
    FilePanels& m_panels;
    PlainLabel* m_folder = nullptr;
    QComboBox* m_mode = nullptr;
    QLabel* m_modeDescription = nullptr;
    QCheckBox* m_option = nullptr;
    QLabel* m_optionExplanation = nullptr;
};
