#pragma once

#include <QObject>

class QWidget;

namespace impexp {

// Makes Enter in a box move the focus on, as Tab does; the key itself is
// dropped. Owned by the box.
class EnterAsTab : public QObject
{
public:
    static void install(QWidget &box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace impexp
