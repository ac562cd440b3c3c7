// The browser's item list: a table whose double click tells the document to add the selection.
#pragma once

#include <QTableView>

class BrowserTableView : public QTableView {
    Q_OBJECT
public:
    explicit BrowserTableView(QWidget* parent = nullptr);

protected:
    // The second press of a double click gets no standard handling: it posts
    // "BrowserItemDoubleClick" with the enclosing browser view instead.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
