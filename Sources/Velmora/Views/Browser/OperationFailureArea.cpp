/*
 * Shows the view model's operation failures in a panel with an orange tint: a bold title, the
 * failures one per line, and a dismiss button that asks the view model to clear them. The texts
 * are set again whenever the view model reports operationFailuresChanged. The panel hides itself
 * whenever the list is empty, so a dismiss takes effect when the view model empties the list.
 */
#include "OperationFailureArea.h"

#include "Services/Localization/LanguageManager.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "Views/Components/SymbolView.h"
#include "Views/Components/ViewStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

OperationFailureArea::OperationFailureArea(FileBrowserViewModel& viewModel, QWidget* parent)
    : RoundedPanel(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("operationFailureArea"));
    setFill(SemanticColor::orange, 0.12);

    auto* symbol = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 16, SemanticColor::orange);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("operationFailureTitle"));
    m_title->setTextFormat(Qt::PlainText);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    // The lines name entries from the device: plain text, never markup.
    m_failures = new QLabel;
    m_failures->setObjectName(QStringLiteral("operationFailureText"));
    m_failures->setTextFormat(Qt::PlainText);
    m_failures->setWordWrap(true);
    // Selectable with the mouse, so the lines can be copied.
    m_failures->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_dismiss = new QPushButton;
    m_dismiss->setObjectName(QStringLiteral("dismissOperationFailuresButton"));
    // Without focus, a click on dismiss leaves the keyboard focus where it was.
    m_dismiss->setFocusPolicy(Qt::NoFocus);
    connect(m_dismiss, &QPushButton::clicked, this, [this] { m_viewModel.dismissOperationFailures(); });

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(m_title);
    text->addWidget(m_failures);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(8);
    layout->addWidget(symbol, 0, Qt::AlignTop);
    layout->addLayout(text, 1);
    layout->addWidget(m_dismiss, 0, Qt::AlignTop);

    connect(&m_viewModel, &FileBrowserViewModel::operationFailuresChanged, this,
        &OperationFailureArea::showFailures);
    // Run once so the panel starts hidden when there are no failures.
    showFailures();
}

void OperationFailureArea::showFailures()
{
    const QStringList& failures = m_viewModel.operationFailures();
    // The title and button texts are looked up again at each change, not once at construction.
    m_title->setText(L10n::text(QStringLiteral("browser.operationFailed")));
    m_dismiss->setText(L10n::text(QStringLiteral("browser.dismiss")));
    m_failures->setText(failures.join(QLatin1Char('\n')));
    setVisible(!failures.isEmpty());
}
