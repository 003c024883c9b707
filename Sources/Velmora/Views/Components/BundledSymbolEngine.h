#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QString>

// Draws one of the application's own symbol pictures (a monochrome SVG among the Qt resources) in the
// palette's text colour for the icon's mode, as the platform draws its symbols: dark on a light theme,
// light on a dark one, dimmed while disabled.
class BundledSymbolEngine : public QIconEngine {
public:
    // resourcePath: ":/velmora/symbols/<name>.svg".
    explicit BundledSymbolEngine(QString resourcePath);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;
    bool isNull() override;

private:
    QString m_resourcePath;
    QIcon m_picture;
};
