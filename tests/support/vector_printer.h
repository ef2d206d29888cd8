#pragma once
// Lets QCOMPARE print a Vector3 when two differ, found by argument-dependent lookup.

#include <QByteArray>
#include <QtGlobal>

#include "mesh/vector3.h"

namespace tessary {

inline char* toString(const Vector3& v) {
    return qstrdup(QByteArray("(" + QByteArray::number(v.x, 'g', 17) + ", " + QByteArray::number(v.y, 'g', 17) + ", " +
                              QByteArray::number(v.z, 'g', 17) + ")")
                       .constData());
}

}  // namespace tessary
