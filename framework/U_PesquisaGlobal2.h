#pragma once
// The search dialogs that wrap a caller's statement: the shared part (TF_PesquisaSQL: the
// statement with its markers, the search panel and the condition a search writes) and
// TF_PesquisaGlobal2, the older of the two lookup dialogs every search button opens.
#include "framework/U_PesquisaGlobal.h"

enum pgStyle { pgSingle, pgWordSearch };

class TF_PesquisaSQL : public TF_PesquisaBase {
    NORIX_CLASS(TF_PesquisaSQL, TF_PesquisaBase)
public:
    ui::TPanel* Panel1;
    ui::TLabel* Label1;
    ui::TLabel* Label2;
    ui::TLabel* Label3;
    ui::TComboBox* ComboBox1;        // the column searched: the statement's column names
    ui::TComboBox* ComboBox2;        // the operator
    ui::TEdit* Word_Search;
    ui::TRadioButton* RadioMaiuscula;
    ui::TRadioButton* RadioMinuscula;
    ui::TRadioButton* RadioIdentico;
    ui::TPopupMenu* PopupMenu2;
    ui::TMenuItem* Localizar1;       // Enter

protected:
    // `operadores` in the dialog's order; the default operator argument counts from 1 in it.
    TF_PesquisaSQL(core::TComponent* owner, const QString& pesquisarCaption, const QStringList& operadores);

    // The statement in five lines: `abertura`, the caller's SQL, `fechamento`, and the two markers;
    // `linhaFinal`, when given, follows as a sixth line.
    void MontaSQL(const QString& sql, const QString& linhaFinal = {},
                  const QString& abertura = QStringLiteral("SELECT * FROM ("),
                  const QString& fechamento = QStringLiteral(")"));
    // Fills ComboBox1 with the open query's column names and selects the defaults (from 1).
    void PreencheCampos(int DefaultField, int DefaultOperator);
    // Replaces the lines between the markers by the condition of the chosen column, operator and
    // case option; the typed value is bound as :VALOR_PESQUISA and never enters the text.
    void MontaCondicao();
    // Replaces everything from the ordering marker on by an ascending sort on `campo`.
    void MontaOrdem(const QString& campo);
    void Reabre();
    // DBGrid1 with the title-click sort, the grid Localizar1 moves the focus to.
    ui::TDBGrid* CriaGradeOrdenavel();
    // Title click: sorts ascending by the clicked column, keeping the search condition.
    void DBGrid1TitleClick(ui::TColumn* Column);
    // The search (button, F3, Enter): the condition, then the query reopened, hourglass meanwhile.
    virtual void Pesquisa();
    void Localizar1Click(core::TObject* Sender);

    ui::TWinControl* GradeResultado = nullptr;
};

class TF_PesquisaGlobal2 : public TF_PesquisaSQL {
    NORIX_CLASS(TF_PesquisaGlobal2, TF_PesquisaSQL)
public:
    explicit TF_PesquisaGlobal2(core::TComponent* owner);

    // Lists `SQL`'s rows; the value of column ResultField (from 1) of the row the user confirms,
    // null on cancel or an empty list. DefaultField (from 1) and DefaultOperator ("Contendo" = 1)
    // preselect the search. `parametros` binds the statement's own parameters before it opens.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const std::function<void(db::TQuery&)>& parametros = {});

    ui::TSpeedButton* B_Pesquisa;
    ui::TDBGrid* DBGrid1;

protected:
    void FormShow(core::TObject* Sender) override;
    void B_PesquisaClick(core::TObject* Sender);
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
