/*
 * Builds the preview window's three stacked pages (picture, text with an optional note, icon with
 * facts) once in the constructor, and setDocument keeps a copy of the document and switches to the
 * page its kind selects. The picture page refits the image whenever its label is resized, through
 * an event filter installed on that label, so the scaled pixmap follows the window's size. The
 * facts page is filled from the kept copy by showFacts. Every label is made by plainLabel and so
 * shows its text as plain text only.
 */
#include "QuickLookPreviewWindow.h"

#include "Platform/ByteCountFormat.h"
#include "Services/Localization/LanguageManager.h"
#include "Views/Components/Icons.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Logical edge length of the file-type icon on the facts page, passed to Icons::pixmap together
// with the window's device pixel ratio.
constexpr int iconSize = 96;

// Makes a centred, word-wrapped, plain-text label under the given object name, owned by the given
// parent.
QLabel* plainLabel(const char* objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    // Names and texts come from the device.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Qt::Tool makes this a tool window, and 640 by 480 is only its starting size. The pages go into
// the stack in the order picture, text, facts.
QuickLookPreviewWindow::QuickLookPreviewWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("quickLookPreviewWindow"));
    // The window itself takes the keyboard, since the text view below refuses focus.
    setFocusPolicy(Qt::StrongFocus);
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(createImagePage());
    m_pages->addWidget(createTextPage());
    m_pages->addWidget(createFactsPage());
    layout->addWidget(m_pages);
}

QWidget* QuickLookPreviewWindow::createImagePage()
{
    m_image = plainLabel("quickLookImage", this);
    // An ignored size policy with a 1 by 1 minimum keeps the pixmap from dictating the layout: the
    // label takes whatever space the window gives it, and the image is scaled to that space.
    m_image->setMinimumSize(1, 1);
    m_image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The picture is fitted to the label's own size, which the layouts settle only after the window's.
    m_image->installEventFilter(this);
    return m_image;
}

QWidget* QuickLookPreviewWindow::createTextPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("quickLookText"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text = new QPlainTextEdit(page);
    m_text->setObjectName(QStringLiteral("quickLookTextView"));
    m_text->setReadOnly(true);
    // The view never takes focus, so keys stay with the window and reach whoever watches it.
    m_text->setFocusPolicy(Qt::NoFocus);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The note below the text, shown only when the text was cut short.
    m_textNote = plainLabel("quickLookTextNote", page);
    layout->addWidget(m_text);
    layout->addWidget(m_textNote);
    return page;
}

QWidget* QuickLookPreviewWindow::createFactsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("quickLookFacts"));
    auto* layout = new QVBoxLayout(page);
    // The stretches above and below centre the icon, name, facts and note vertically.
    layout->addStretch();
    m_icon = plainLabel("quickLookIcon", page);
    m_name = plainLabel("quickLookName", page);
    QFont nameFont = m_name->font();
    nameFont.setBold(true);
    // The name is bold, at 1.3 times the label's default point size.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.3);
    m_name->setFont(nameFont);
    m_facts = plainLabel("quickLookFactsText", page);
    m_note = plainLabel("quickLookNote", page);
    for (QLabel* label : { m_icon, m_name, m_facts, m_note })
        layout->addWidget(label);
    layout->addStretch();
    return page;
}

void QuickLookPreviewWindow::setDocument(const PreviewDocument& document)
{
    // The copy is kept because the resize handler and showFacts read m_document, not the argument.
    m_document = document;
    setWindowTitle(document.fileName);
    switch (document.kind) {
    case PreviewDocument::Kind::image:
        m_pages->setCurrentWidget(m_image);
        // Fitted at once to the label's current size; later resizes refit it through eventFilter.
        updateScaledImage();
        break;
    case PreviewDocument::Kind::text:
        m_text->setPlainText(document.text);
        // The note gives the file's full size, formatted by formatByteCount.
        m_textNote->setText(document.isTextTruncated
                ? L10n::text(QStringLiteral("browser.previewPartial")).arg(formatByteCount(document.size))
                : QString());
        m_textNote->setVisible(document.isTextTruncated);
        // The text page is the view's parent widget, not the view itself.
        m_pages->setCurrentWidget(m_text->parentWidget());
        break;
    case PreviewDocument::Kind::facts:
        showFacts();
        break;
    }
}

void QuickLookPreviewWindow::showFacts()
{
    // The icon is the symbol for the document's category.
    m_icon->setPixmap(Icons::pixmap(sfSymbol(m_document.category), iconSize, devicePixelRatioF()));
    m_name->setText(m_document.fileName);
    // Facts joined by an en dash: the category, then the size unless it is a folder, then the
    // modified date in local time and the locale's short format when known; a folder without a
    // date shows its category alone.
    QStringList facts { rawValue(m_document.category) };
    if (!m_document.isDirectory)
        facts.append(formatByteCount(m_document.size));
    if (m_document.modifiedDate)
        facts.append(
            L10n::text(QStringLiteral("browser.previewModified"))
                .arg(QLocale().toString(m_document.modifiedDate->toLocalTime(), QLocale::ShortFormat)));
    m_facts->setText(facts.join(QStringLiteral(" \u2013 ")));
    m_note->setText(m_document.note);
    m_note->setVisible(!m_document.note.isEmpty());
    // The facts page is the icon's parent.
    m_pages->setCurrentWidget(m_icon->parentWidget());
}

QString QuickLookPreviewWindow::currentPageName() const
{
    // For the text page this is the page's name "quickLookText", not the text view's.
    return m_pages->currentWidget()->objectName();
}

bool QuickLookPreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes of the picture label while a picture is shown refit it; other kinds skip the
    // work.
    if (watched == m_image && event->type() == QEvent::Resize
        && m_document.kind == PreviewDocument::Kind::image)
        updateScaledImage();
    // Always passes the event on, so nothing is filtered out here.
    return QWidget::eventFilter(watched, event);
}

void QuickLookPreviewWindow::updateScaledImage()
{
    // The available area is in device pixels: a 300 by 200 label at ratio 2 gives 600 by 400.
    const QSize available = m_image->size() * devicePixelRatioF();
    QImage shown = m_document.image;
    // Never enlarged: a small picture is shown at its own size.
    if (shown.width() > available.width() || shown.height() > available.height())
        shown = shown.scaled(available, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(shown);
    // With the ratio set, a 600 by 200 pixmap at ratio 2 fills 300 by 100 logical pixels of the
    // label.
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    m_image->setPixmap(pixmap);
}
