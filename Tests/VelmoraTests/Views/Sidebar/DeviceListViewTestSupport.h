#pragma once

#include "VelmoraTests/ViewModels/Sidebar/DeviceSidebarTestSupport.h"

#include "Views/Sidebar/DeviceRow.h"
#include "Views/Components/PlainLabel.h"
#include "Views/Sidebar/DeviceListView.h"

#include <QCoreApplication>
#include <QLayout>
#include <QTest>

#include <algorithm>
#include <memory>

namespace DeviceSidebarTesting {

// The sidebar as the user sees it, shown in a window of its own.
class DeviceListViewTest : public DeviceSidebarTest {
protected:
    void SetUp() override
    {
        DeviceSidebarTest::SetUp();
        view = std::make_unique<DeviceListView>(*model);
        view->resize(280, 900);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void TearDown() override
    {
        view.reset();
        DeviceSidebarTest::TearDown();
    }

    // After the change has been handled, as the view updates its sections.
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    template <typename T> QList<T*> all() const { return view->findChildren<T*>(); }
    QWidget* named(const char* objectName) const
    {
        return view->findChild<QWidget*>(QString::fromLatin1(objectName));
    }
    // Present and not hidden: sections that are not shown stay in the sidebar, hidden.
    bool shown(const char* objectName) const
    {
        const QWidget* widget = named(objectName);
        return widget && widget->isVisible();
    }
    // As laid out, top to bottom.
    QList<DeviceRow*> deviceRows() const
    {
        QList<DeviceRow*> rows = all<DeviceRow>();
        std::sort(rows.begin(), rows.end(), [](const DeviceRow* a, const DeviceRow* b) {
            return a->parentWidget()->layout()->indexOf(a) < b->parentWidget()->layout()->indexOf(b);
        });
        return rows;
    }
    QStringList deviceNames() const
    {
        QStringList names;
        for (const DeviceRow* row : deviceRows())
            names.append(row->findChild<PlainLabel*>(QStringLiteral("deviceName"))->fullText());
        return names;
    }
    DeviceRow* rowOf(const QString& udid) const
    {
        for (DeviceRow* row : all<DeviceRow>()) {
            if (row->device().udid == udid)
                return row;
        }
        return nullptr;
    }
    void click(QWidget* widget)
    {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(12, 8));
        settle();
    }

    std::unique_ptr<DeviceListView> view;
};

} // namespace DeviceSidebarTesting
