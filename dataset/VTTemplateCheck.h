#pragma once

#include "VTApplication.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

class QStandardItemModel;

namespace VTObjects {
class GXMap;
}

/// What a check of a template against a map found wrong with one class.
struct VTCheckFinding
{
    enum Problem {
        /// The class names no dataset or no layer type: nothing can be made for it.
        Incomplete,
        /// No layer of the map reads the class's dataset: a scratch layer would be made.
        NoLayer,
        /// Only an in-memory stand-in reads the dataset: captures are lost with it.
        ScratchLayer,
        /// The layer has no column of the class's render field.
        RenderField,
        /// The layer has no column of one of the class's default values.
        MissingField,
        /// A default value does not fit its column's type or length.
        ValueDoesNotFit,
        /// The layer cannot take new features now.
        NotEditable,
        /// The layer's coordinate system is not the map's.
        CoordinateSystem,
    };

    /// The class as the trees show it, "code[name]".
    QString classText;
    /// The layer the class's features would go to; empty when none.
    QString layer;
    Problem problem = NoLayer;
    /// Why, in the user's words and language.
    QString reason;

    /// The problem's short name, in the user's language.
    static QString problemName(Problem problem);
};

/// Checks every class of a template against the layers of a map, finding
/// each class's layer as an activation would and reading only what the
/// layers tell of themselves, never a feature.
class VTTemplateCheck
{
    Q_DECLARE_TR_FUNCTIONS(VTTemplateCheck)

public:
    struct Result
    {
        /// In the tree's order; none for a template the map takes as it is.
        QList<VTCheckFinding> findings;
        int classes = 0;
        int layers = 0;
        /// One per dataset that no layer reads, in the tree's order, with
        /// the columns of all its classes.
        QList<VTNewTable> newTables;
    };
    /// Group nodes that name neither a dataset nor a layer type are not
    /// classes and are not checked.
    static Result run(const QStandardItemModel& model, const VTObjects::GXMap& map);

    /// Why the value cannot go into a column of the host's field type and
    /// length (0: no length known); empty when it can.
    static QString whyValueDoesNotFit(const QString& value, int fieldType, int length);
};
