#pragma once

#include "ViewModels/Preview/PreviewDocument.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;

// The preview window: a tool window beside the browser that shows one file's picture (scaled to fit),
// the beginning of its text, or its icon and facts. It takes the keyboard itself (nothing inside it
// takes the focus), so that whoever watches it sees every key pressed in it.
class QuickLookPreviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit QuickLookPreviewWindow(QWidget* parent = nullptr);

    void setDocument(const PreviewDocument& document);
    const PreviewDocument& document() const { return m_document; }
    // The page on show, by its object name: "quickLookImage", "quickLookText" or "quickLookFacts".
    QString currentPageName() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* createImagePage();
    QWidget* createTextPage();
    QWidget* createFactsPage();
    void showFacts();
    void updateScaledImage();

    PreviewDocument m_document;
    QStackedWidget* m_pages = nullptr;
    QLabel* m_image = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QLabel* m_textNote = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_facts = nullptr;
    QLabel* m_note = nullptr;
};
