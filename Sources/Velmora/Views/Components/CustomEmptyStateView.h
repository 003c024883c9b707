#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The block that fills an area with nothing to show: a symbol, a title and a description below it,
// centred in whatever space it is given. The texts are shown as given (callers translate them) and as
// plain text.
class CustomEmptyStateView : public QWidget {
    Q_OBJECT
public:
    CustomEmptyStateView(const QString& title, const QString& systemImage, const QString& description,
        QWidget* parent = nullptr);

    QString title() const;
    const QString& systemImage() const { return m_systemImage; }
    QString description() const;

    static constexpr int symbolSide = 48;
    static constexpr int spacing = 12;

private:
    QString m_systemImage;
    QLabel* m_title;
    QLabel* m_description;
};
