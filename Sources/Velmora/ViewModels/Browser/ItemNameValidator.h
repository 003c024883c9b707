#pragma once

#include <QString>
#include <QValidator>

#include <functional>
#include <optional>

// The validator of the name fields of the new-folder and rename dialogs. It never blocks typing: a name
// that cannot be used is Intermediate, so the field takes it and the dialog keeps its button disabled
// and shows why (shownProblem). Why a name cannot be used is the view model's answer (newNameProblem).
class ItemNameValidator : public QValidator {
    Q_OBJECT

public:
    using ProblemOf = std::function<std::optional<QString>(const QString& name)>;

    explicit ItemNameValidator(ProblemOf problemOf, QObject* parent = nullptr);

    State validate(QString& input, int& position) const override;
    // What the dialog shows under the field: nothing before anything is typed, else the problem.
    std::optional<QString> shownProblem(const QString& input) const;

private:
    ProblemOf m_problemOf;
};
