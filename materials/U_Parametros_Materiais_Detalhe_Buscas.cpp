// The lookup fields of the parameters editor: each code edit has a "..." button and F3 that open
// its search, and an exit check that validates the code and fills the description the list query
// joined in. A refused code aborts the exit silently, so the focus stays on the edit.
#include "materials/U_Parametros_Materiais_Detalhe.h"

#include <functional>

#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal5.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/ui/Dialogs.h"

using Form = TF_Parametros_Materiais_Detalhe;

namespace {

// Treats an invalid, a null and a blank value alike, so "  " counts as empty. The text "0" does
// not, which is why the checks for numeric codes test for zero beside this call.
bool Vazio(const QVariant& v)
{
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

// Companies and account keys reach SQL text only as numbers read from the database.
QString Numero(double v)
{
    // Fixed notation without decimals keeps a large key intact in the SQL text: 1234567 gives
    // "1234567", whereas the default format of QString::number would give "1.23457e+06".
    return QString::number(v, 'f', 0);
}

// "The company or its branches", with two parameters: :CODIGO_EMPRESA and :CODIGO_EMPRESA_FILIAL.
QString EmpresaOuFiliais(const QString& coluna)
{
    // One arg() call replaces both occurrences of %1, so the column name is given once. A query
    // that uses this text must have both parameters filled before it is opened, which
    // Consulta::empresa does in one call.
    return QStringLiteral("(%1 = :CODIGO_EMPRESA OR %1 IN (SELECT FL.CODIGO_EMPRESA FROM NORIX_FIS.FILIAL FL "
                          "WHERE FL.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA_FILIAL))")
        .arg(coluna);
}

// The same condition for a search text, which the dialog opens without parameters.
QString EmpresaOuFiliais(const QString& coluna, double empresa)
{
    // The same number fills both places. For CC.CODIGO_EMPRESA and company 5 the text reads
    // "(CC.CODIGO_EMPRESA = 5 OR CC.CODIGO_EMPRESA IN (SELECT ... WHERE FL.CODIGO_EMPRESA_FILIAL =
    // 5))". The outer parentheses keep the OR from spreading over the conditions that callers join
    // with AND.
    const QString e = Numero(empresa);
    return QStringLiteral("(%1 = %2 OR %1 IN (SELECT FL.CODIGO_EMPRESA FROM NORIX_FIS.FILIAL FL "
                          "WHERE FL.CODIGO_EMPRESA_FILIAL = %2))")
        .arg(coluna, e);
}

// A template for accounts that have no accounts below them; %1 takes the key column, with or
// without its table alias. arg() returns a new string, so the shared constant keeps its
// placeholder for the next caller.
const QString UltimoNivel = QStringLiteral("NORIX_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(%1) = 0");

// A query used once: build it with its text, fill the parameters by chained calls, then open it.
// Keep it in a named local while the result is read, because the reference returned by abre()
// points to the query held here.
struct Consulta {
    core::Owned<db::TQuery> q{new db::TQuery(nullptr)};
    explicit Consulta(const QString& sql)
    {
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        // The text has to be set before the parameters are looked up by name, so it belongs in the
        // constructor and comes ahead of empresa(), texto() and numero().
        q->SQL.SetText(sql);
    }
    Consulta& empresa(double codigo)
    {
        // Both parameters of the "company or its branches" condition get the same code. Call this
        // only for a text built with the one-argument EmpresaOuFiliais, since other queries do not
        // contain the second parameter.
        q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(codigo);
        q->ParamByName(QStringLiteral("CODIGO_EMPRESA_FILIAL"))->SetAsFloat(codigo);
        return *this;
    }
    Consulta& texto(const QString& nome, const QString& valor)
    {
        // Typed values such as account numbers are bound here as parameters and not joined to the
        // SQL text, so a quote inside one cannot change the statement.
        q->ParamByName(nome)->SetAsString(valor);
        return *this;
    }
    Consulta& numero(const QString& nome, double valor)
    {
        // Keys travel as doubles, which hold whole numbers exactly up to 9007199254740992.
        q->ParamByName(nome)->SetAsFloat(valor);
        return *this;
    }
    db::TQuery& abre()
    {
        // Opens the query only after the chained calls have filled its parameters. Callers test
        // IsEmpty() on the result before they read a field.
        q->Open();
        return *q;
    }
};

QVariant Pesquisa5(const QString& sql, int resultado, int padrao, int operador)
{
    // resultado is the position, counted from 1, of the column whose value comes back, so it must
    // change together with the column order of the SQL: 1 when the code is listed first, 2 when
    // the description leads, 5 for the current account's key. An invalid or null result is taken
    // by the callers as nothing chosen.
    return F_PesquisaGlobal5->Open(sql, resultado, padrao, operador, pgWordSearch);
}

void Aviso(const QString& msg)
{
    // Only tells the user. A caller that wants to refuse the value must raise core::Abort() itself
    // afterwards; without it the exit goes on.
    ui::MessageDlg(msg, ui::mtWarning, {ui::mbOK});
}

void Erro(const QString& msg)
{
    // As with Aviso, the error is shown but nothing is refused here. Several reimbursement checks
    // rely on that: they report a missing code and then return normally.
    ui::MessageDlg(msg, ui::mtError, {ui::mbOK});
}

void Foca(ui::TWinControl* c)
{
    // A control that is hidden or disabled cannot take the focus, and asking for it anyway would
    // raise an error in the middle of a check.
    if (c->CanFocus())
        c->SetFocus();
}

// A whole number typed into a code edit; anything else fails as the conversion does.
double Inteiro(const QString& texto)
{
    // toInt() also fails for values beyond 32 bits, so "3000000000" raises the same error as
    // "12a", while " 42 " is trimmed and gives 42. Empty text fails too, so callers must handle an
    // empty edit first.
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok)
        throw core::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(texto));
    return n;
}

} // namespace

// Has only static functions and keeps no state of its own; the form is passed to each handler. A
// Busca returns the chosen code, or an invalid or null value for none. A Saida checks the code in
// the row and writes what belongs to it: returning normally accepts the code, and core::Abort()
// refuses it. The Liga... functions join both to the controls, once per group of fields.
struct TBuscasParametrosMateriais {
    using Saida = std::function<void(Form&, ui::TDBEdit*)>;
    using Busca = std::function<QVariant(Form&)>;

    // Reading expects the column to be there. Writing through Atribui is more tolerant: it uses
    // FindField and gives up when that finds nothing.
    static db::TField* Campo(Form& f, const QString& nome) { return f.MainTable->FieldByName(nome); }

    // Gives the value held by the row, not the text of the edit. Many checks use both: the text to
    // see whether the edit is empty, this value to look the code up.
    static QVariant Valor(Form& f, const QString& nome) { return Campo(f, nome)->Value(); }

    // Writes into the edited row; a column the list query does not read is left alone.
    static void Atribui(Form& f, const QString& nome, const QVariant& valor)
    {
        db::TField* campo = f.MainTable->FindField(nome);
        if (!campo)
            return;
        const bool limpa = !valor.isValid() || valor.isNull();
        // Writing a value the field already has is skipped. Without this, merely leaving an edit
        // while viewing would put the row into edit mode, because the exit checks rewrite the
        // description each time. The comparison is by text, so a field showing "10" equals the
        // number 10, and a null field equals an invalid or null value.
        if (limpa ? campo->IsNull() : (!campo->IsNull() && campo->AsString() == valor.toString()))
            return;
        // Reached only for a real change. A row already being edited or inserted keeps its state.
        if (!f.Editando())
            f.MainTable->Edit();
        // An empty value is stored as null and not as an empty string, so the IsNull() test above
        // recognises it the next time.
        if (limpa)
            campo->Clear();
        else
            campo->SetValue(valor);
    }

    static void Limpa(Form& f, std::initializer_list<const char*> nomes)
    {
        // Each column goes through Atribui, so one that is already null or is not in the table
        // causes no change. The names are read as Latin-1, which suits plain column names.
        for (const char* n : nomes)
            Atribui(f, QLatin1String(n), QVariant());
    }

    // Button, F3 and exit of one field. The chosen code goes into the row, then through the exit
    // check as if it had been typed.
    static void Liga(Form& f, const QString& edit, const QString& botao, const QString& campo, Busca busca,
                     Saida saida, bool focaAntes = true)
    {
        // The controls are found by name at run time. If the edit or the button is not found under
        // that name, nothing at all is bound for the field and no message appears, so a renamed
        // control must be renamed in these calls too.
        auto* e = dynamic_cast<ui::TDBEdit*>(f.FindComponent(edit));
        auto* b = dynamic_cast<ui::TSpeedButton*>(f.FindComponent(botao));
        if (!e || !b)
            return;
        // The handlers hold the form by reference and the edit by pointer, so they must not
        // outlive the form. The check itself is copied into them, since the argument ends with
        // this call.
        e->OnExit = [&f, e, saida](core::TObject*) { saida(f, e); };
        // F3 goes through the button, so the key and the mouse share one path: the focus, the
        // search, the write and the check.
        e->OnKeyDown = ui::ClickOnF3(b);
        // Moving the focus first makes the edit being left run its own exit check before the
        // search opens. With focaAntes false the search opens with the focus where it was. The
        // captured values are copies, so temporaries passed to Liga are fine.
        b->OnClick = [&f, e, campo, busca, saida, focaAntes](core::TObject*) {
            if (focaAntes)
                Foca(e);
            const QVariant escolhido = busca(f);
            // Closing the search without a choice leaves the row and the description untouched,
            // and the check is not run.
            if (!escolhido.isValid() || escolhido.isNull())
                return;
            Atribui(f, campo, escolhido);
            // The focus is still in the edit, so its exit has not happened yet; the direct call
            // fills the description at once. The same check runs again when the user leaves, so a
            // check must give the same result when repeated.
            saida(f, e);
        };
    }

    // The quiet check: the description of an existing code, empty for an unknown one.
    static Saida Quieta(QString campo, QString descricao, QString tabela, QString coluna, QString chave,
                        QString filtro = {})
    {
        // The captures are copies because the handler lives on after this function returns. A null
        // code ends the check before any lookup and leaves the description as it is.
        return [=](Form& f, ui::TDBEdit*) {
            const QVariant codigo = Valor(f, campo);
            if (codigo.isNull() || !codigo.isValid())
                return;
            // A lookup that finds nothing gives an empty value, and Atribui turns that into a
            // cleared description. The code itself stays in the row and the user is not stopped.
            Atribui(f, descricao, U_NORIX::BuscaValorCampo(tabela, coluna, chave, filtro, codigo.toString()));
        };
    }

    // The check with a message: an unknown code is refused.
    static Saida ComMensagem(QString campo, QString descricao, QString tabela, QString coluna, QString chave,
                             std::function<QString(Form&)> filtro, QString mensagem, bool limpaCodigo = false)
    {
        // An emptied edit is valid and only clears the description. Otherwise the code is looked
        // up, and either its description is written or the message is shown, the old description
        // cleared and the exit aborted.
        return [=](Form& f, ui::TDBEdit* e) {
            if (e->Text().trimmed().isEmpty()) {
                Atribui(f, descricao, QVariant());
                return;
            }
            // The filter is a function so that it is worked out at each check, which matters for
            // conditions that depend on the form's current company. Passing {} gives an empty
            // function, and the lookup then runs without an extra condition.
            const QVariant achado = U_NORIX::BuscaValorCampo(tabela, coluna, chave, filtro ? filtro(f) : QString(),
                                                             Valor(f, campo).toString());
            if (achado.isNull() || !achado.isValid()) {
                Aviso(mensagem);
                Atribui(f, descricao, QVariant());
                // With limpaCodigo the refused code is removed from the row as well, as the
                // warehouse fields ask. Without it the code stays in the edit for the user to
                // correct.
                if (limpaCodigo)
                    Atribui(f, campo, QVariant());
                // Abort leaves by an exception, so it has to come last: the cleared columns must
                // already be written, and the assignment below must not run.
                core::Abort();
            }
            Atribui(f, descricao, achado);
        };
    }

    // The movement-type rule: the type must exist and meet the conditions of the field.
    static Saida Regra(QString campo, QString descricao, bool comEspecie, QString condicao, QString semTipo,
                       QString foraDaRegra)
    {
        // A null code, or a row that is only being viewed, is not checked. For the rest there are
        // two separate refusals, one for a type that does not exist and one for a type that breaks
        // the condition.
        return [=](Form& f, ui::TDBEdit* e) {
            const QVariant codigo = Valor(f, campo);
            if (codigo.isNull() || !codigo.isValid() || !f.Editando())
                return;
            // The condition sits in a CASE and not in the WHERE, so a type that breaks it still
            // returns a row, with REGRA 0, and can get its own message. With the LEFT JOIN a type
            // without a species also returns a row; its ES columns are null, a comparison such as
            // ES.INCIDE_VALOR_CUSTO = 1 is then not true, and the ELSE gives 0.
            Consulta c(QStringLiteral("SELECT TM.DESCRICAO, CASE WHEN %1 THEN 1 ELSE 0 END REGRA "
                                      "  FROM NORIX_MAT.TIPO_MOVIMENTACAO TM %2"
                                      " WHERE TM.CODIGO_TIPO_MOVIMENTACAO = :CODIGO_TIPO_MOVIMENTACAO")
                           .arg(condicao,
                                comEspecie ? QStringLiteral("LEFT JOIN NORIX_MAT.ESPECIE ES ON ES.CODIGO_ESPECIE = TM.CODIGO_ESPECIE")
                                           : QString()));
            c.q->ParamByName(QStringLiteral("CODIGO_TIPO_MOVIMENTACAO"))->SetAsInteger(codigo.toInt());
            db::TQuery& q = c.abre();
            // IsEmpty() is tested first so that REGRA is read only when there is a row. No row
            // selects semTipo; a row with REGRA 0 selects foraDaRegra.
            if (q.IsEmpty() || q.FieldByName(QStringLiteral("REGRA"))->AsInteger() != 1) {
                Erro(q.IsEmpty() ? semTipo : foraDaRegra);
                Foca(e);
                core::Abort();
            }
            Atribui(f, descricao, q.FieldByName(QStringLiteral("DESCRICAO"))->Value());
        };
    }

    // The return-material types: an entry (or output) type read through the species join.
    static Saida TipoEspecial(QString campo, QString descricao, QString condicao, QString mensagem)
    {
        // Unlike Regra, this puts the condition in the WHERE, so a type that does not exist and
        // one that breaks the condition give the same message. It also handles an empty edit, by
        // clearing the description, and does not ask whether the row is being edited.
        return [=](Form& f, ui::TDBEdit* e) {
            if (e->Text().trimmed().isEmpty()) {
                Atribui(f, descricao, QVariant());
                return;
            }
            Consulta c(QStringLiteral("SELECT TM.DESCRICAO FROM NORIX_MAT.TIPO_MOVIMENTACAO TM "
                                      "  LEFT JOIN NORIX_MAT.ESPECIE ES ON ES.CODIGO_ESPECIE = TM.CODIGO_ESPECIE "
                                      " WHERE TM.CODIGO_TIPO_MOVIMENTACAO = :CODIGO AND %1")
                           .arg(condicao));
            c.numero(QStringLiteral("CODIGO"), Valor(f, campo).toDouble());
            db::TQuery& q = c.abre();
            if (q.IsEmpty()) {
                Erro(mensagem);
                // The exit is refused only when the focus can go back to the edit. If the edit is
                // disabled or hidden, the message is shown and the user is let go, with the
                // description unchanged.
                if (e->CanFocus()) {
                    e->SetFocus();
                    core::Abort();
                }
                return;
            }
            Atribui(f, descricao, q.FieldByName(QStringLiteral("DESCRICAO"))->Value());
        };
    }

    static QString SqlTipos(const QString& condicao, bool comEspecie)
    {
        // %1 takes the join and %2 the WHERE clause, and either may be empty: an empty condition
        // without species lists all the movement types. This join is an inner one, so a type
        // without a matching species is not offered when comEspecie is true.
        return QStringLiteral("SELECT /*PRG #4773*/ TM.CODIGO_TIPO_MOVIMENTACAO \"Código\", TM.DESCRICAO \"Descrição\", "
                              "TM.ESPECIE_RELACIONADA \"Espécie\" FROM NORIX_MAT.TIPO_MOVIMENTACAO TM %1%2")
            .arg(comEspecie ? QStringLiteral("JOIN NORIX_MAT.ESPECIE ES ON ES.CODIGO_ESPECIE = TM.CODIGO_ESPECIE ")
                            : QString(),
                 condicao.isEmpty() ? QString() : QStringLiteral("WHERE ") + condicao);
    }

    static Busca Padrao(QString sql)
    {
        // The returned column is the first one, so the SQL given here must list the code first.
        // The form is not used, which makes this fit only searches whose text is fixed when the
        // fields are bound.
        return [sql](Form&) { return Pesquisa5(sql, 1, 2, 3); };
    }

    static void LigaGeral(Form& f)
    {
        Liga(f, "DBEdit6", "b_EspecieTitulo", "CODIGO_ESPECIE",
             Padrao("SELECT /*PRG #4773*/ CODIGO_ESPECIE \"Código\", DESCRICAO \"Descrição\" FROM NORIX_FIN.ESPECIE_TITULO"),
             [](Form& f, ui::TDBEdit*) {
                 // Two lookups by the same code fill the description and the species' sequential
                 // key. Both columns have to change together; a lookup without a result clears its
                 // column, so no key of the previous species is left behind. No message is shown.
                 const QVariant codigo = Valor(f, "CODIGO_ESPECIE");
                 const QString t = "NORIX_FIN.ESPECIE_TITULO";
                 Atribui(f, "DESCRICAO", U_NORIX::BuscaValorCampo(t, "descricao", "codigo_especie", {}, codigo));
                 Atribui(f, "SEQUENCIAL_ESPECIE_DEFAULT",
                         U_NORIX::BuscaValorCampo(t, "sequencial_especie_titulo", "codigo_especie", {}, codigo));
             });
        Liga(f, "DBEdit18", "b_LayoutEtiquetaMaterial", "ID_LAYOUT_ETQ_MATERIAL",
             Padrao("SELECT /*PRG #4773*/ ID_LAYOUT_EXP \"Código\", DESCRICAO \"Descrição\" FROM NORIX_VEN.LAYOUT_EXP "
                    "WHERE ATIVO = 1"),
             [](Form& f, ui::TDBEdit* e) {
                 const QVariant codigo = Valor(f, "ID_LAYOUT_ETQ_MATERIAL");
                 // An empty edit skips this test and goes on to the lookup below. For an inactive
                 // layout the exit is aborted before the description is written, so the earlier
                 // description remains.
                 if (!e->Text().trimmed().isEmpty() && U_NORIX::LayoutExportacaoAtivo(codigo.toDouble()) == 0) {
                     Erro(QStringLiteral("O Layout (") + e->Text().trimmed()
                          + QStringLiteral(") encontra-se inativo! Por favor, verifique! "));
                     core::Abort();
                 }
                 Atribui(f, "DESCRICAO_LAYOUT_EXP",
                         U_NORIX::BuscaValorCampo("NORIX_VEN.LAYOUT_EXP", "DESCRICAO", "ID_LAYOUT_EXP", {}, codigo));
             });
        // The search lists the same reasons that the filter below accepts on exit. Keep the two
        // conditions alike, or a reason picked from the list could be refused right after it is
        // chosen.
        const QString motivos = "SELECT /*PRG #4773*/ ID_MOTIVO_BLOQUEIO_MATERIAL \"Código\", DESCRICAO \"Descrição\" "
                                "FROM NORIX_MAT.MOTIVO_BLOQUEIO_MATERIAL WHERE ATIVO = 1 AND TIPO = 'B'";
        const auto filtro = [](Form&) { return QStringLiteral(" ATIVO = 1 AND TIPO = 'B' "); };
        Liga(f, "edtMotivoInativarInclusao", "btnMotivoInativarInclusao", "ID_MOTIVO_INATIVAR_INCLUSAO",
             Padrao(motivos),
             ComMensagem("ID_MOTIVO_INATIVAR_INCLUSAO", "DESC_MOTIVO_INATIVAR_INCLUSAO",
                         "NORIX_MAT.MOTIVO_BLOQUEIO_MATERIAL", "DESCRICAO", "ID_MOTIVO_BLOQUEIO_MATERIAL", filtro,
                         "Atenção! Motivo Bloqueio Inclusão não localizado. Por favor verifique!"));
        Liga(f, "edtMotivoInativarAlteracao", "btnMotivoInativarAlteracao", "ID_MOTIVO_INATIVAR_ALTERACAO",
             Padrao(motivos),
             ComMensagem("ID_MOTIVO_INATIVAR_ALTERACAO", "DESC_MOTIVO_INATIVAR_ALTERACAO",
                         "NORIX_MAT.MOTIVO_BLOQUEIO_MATERIAL", "DESCRICAO", "ID_MOTIVO_BLOQUEIO_MATERIAL", filtro,
                         "Atenção! Motivo Bloqueio Alteração não localizado. Por favor verifique!"));
    }

    static void LigaMovimentacao(Form& f)
    {
        // These types are checked without a message: a code that is not found, or does not pass
        // the filter, just ends up with an empty description. The filter is optional and empty by
        // default.
        const auto quieta = [](const char* campo, const char* descricao, QString filtro = {}) {
            return Quieta(campo, descricao, "NORIX_MAT.TIPO_MOVIMENTACAO", "Descricao", "codigo_tipo_movimentacao",
                          filtro);
        };
        Liga(f, "DBEdit2", "b_Requisicao", "REQUISICAO_SAIDA", Padrao(SqlTipos({}, false)),
             quieta("REQUISICAO_SAIDA", "DESCRICAO_REQUISICAO"));
        Liga(f, "DBEdit3", "b_Aplicacao", "APLICACAO_DIRETA", Padrao(SqlTipos({}, false)),
             quieta("APLICACAO_DIRETA", "DESCRICAO_APLICACAO"));
        Liga(f, "DBEdit4", "b_Entrada", "ENTRADA_BALANCO", Padrao(SqlTipos("TM.OPERACAO = 'E'", false)),
             quieta("ENTRADA_BALANCO", "DESCRICAO_ENTRADA"));
        // Here the exit check repeats the condition of the search: a typed code whose operation is
        // not 'S' stays in the row but gets no description.
        Liga(f, "DBEdit21", "b_Saida", "SAIDA_BALANCO", Padrao(SqlTipos("TM.OPERACAO = 'S'", false)),
             quieta("SAIDA_BALANCO", "DESCRICAO_SAIDA", "operacao = 'S'"));
        Liga(f, "DBEdit9", "b_Devolucao", "DEVOLUCAO_ENTRADA", Padrao(SqlTipos({}, false)),
             quieta("DEVOLUCAO_ENTRADA", "DESCRICAO_DEVOLUCAO"));
        Liga(f, "DBEdit13", "SpeedButton1", "TIPO_MOV_SAIDA_FATURAMENTO",
             Padrao(SqlTipos("TM.CLASSIFICACAO = 'V' AND TM.OPERACAO = 'S'", false)),
             quieta("TIPO_MOV_SAIDA_FATURAMENTO", "DESCRICAO_SAIDA_FATURAMENTO"));

        const QString semTipo = "É necessário informar um tipo de movimentação!";
        const QString devolucaoSaida = "É necessário informar um tipo de movimentação que a \"Classificação\" seja "
                                       "\"Devolução\" e a \"Operação\" de \"Saída\" !";
        // One row per field with a rule. The table keeps each field's search and check together,
        // because condicao feeds both: it becomes the WHERE of the list and the CASE of Regra.
        struct Tipo {
            const char* edit;
            const char* botao;
            const char* campo;
            const char* descricao;
            // Must be true whenever condicao mentions ES, because the species table is joined only
            // then and the alias would be unknown to the query otherwise.
            bool especie;
            const char* condicao;
            // The two messages match the two refusals of Regra: this one for a code without a
            // movement type, the next for a type that does not meet condicao.
            QString semTipo;
            QString foraDaRegra;
        };
        // The operation asked for is that of the movement itself: the return of an entry sends
        // goods out and wants 'S', while its cancellation brings them back and wants 'E'.
        // Cancelling an output's return is again an 'S'.
        const Tipo regras[] = {
            {"DBEdit10", "b_dev_entrada", "TIPO_MOV_DEVOLUCAO_ENTRADA", "DESCRICAO_DEVOL_ENTRADA", false,
             "TM.CLASSIFICACAO = 'D' AND TM.OPERACAO = 'S'", semTipo, devolucaoSaida},
            {"DBEdit11", "b_CancDevEnt", "TIPO_MOV_CANCEL_DEVOL_ENTRADA", "DESCRICAO_CANCEL_DEVOL_ENT", false,
             "TM.CLASSIFICACAO = 'D' AND TM.OPERACAO = 'E'", semTipo,
             "É necessário informar um tipo de movimentação que a \"Classificação\" seja \"Devolução\" e a "
             "\"Operação\" de \"Entrada\" !"},
            {"DBEdit12", "b_CancDevSai", "TIPO_MOV_CANCEL_DEVOL_SAIDA", "DESCRICAO_CANCEL_DEVOL_SAI", false,
             "TM.CLASSIFICACAO = 'D' AND TM.OPERACAO = 'S'", semTipo, devolucaoSaida},
            {"edtAjusteEntrada", "btnAjusteEntrada", "TIPO_MOV_AJUSTE_ENTRADA", "DESCRICAO_AJUSTE_ENTRADA", true,
             "ES.INCIDE_VALOR_CUSTO = 1 AND ES.ATRIBUIR_VALOR_ZERO = 1 AND TM.OPERACAO = 'E' AND TM.CLASSIFICACAO = 'E'",
             semTipo,
             "É necessário informar um tipo de movimentação que na Espécie incida valor no custo, atribua valor zero "
             "e a \"Operação\" seja de \"Entrada\" !"},
            {"edtAjusteSaida", "btnAjsuteSaida", "TIPO_MOV_AJUSTE_SAIDA", "DESCRICAO_AJUSTE_SAIDA", true,
             "ES.INCIDE_VALOR_CUSTO = 0 AND TM.OPERACAO = 'S' AND TM.CLASSIFICACAO = 'S'", semTipo,
             "É necessário informar um tipo de movimentação que na Espécie não incida valor no custo e a "
             "\"Operação\" seja de \"Saída\" !"},
            {"edtNotasReferenciadas", "btnNotasReferenciadas", "TIPO_MOV_NOTA_REFERENCIADA", "DESC_TIPO_MOVIMENTO_REF",
             true, "ES.INCIDE_VALOR_CUSTO = 1 AND TM.OPERACAO = 'E' AND TM.CLASSIFICACAO = 'E'",
             "É necessário informar um tipo de movimentação para Notas Referenciadas!",
             "É necessário informar um tipo de movimentação que na Espécie incida valor no custo e a \"Operação\" "
             "seja de \"Entrada\" !"},
        };
        // The table is local and ends with this function. That is fine because Padrao and Regra
        // take their texts as QString values and copy them into the handlers.
        for (const Tipo& t : regras)
            Liga(f, t.edit, t.botao, t.campo, Padrao(SqlTipos(t.condicao, t.especie)),
                 Regra(t.campo, t.descricao, t.especie, t.condicao, t.semTipo, t.foraDaRegra));

        // The fields checked by TipoEspecial. They have one message each, since that check does
        // not tell a missing type from an unsuitable one.
        struct Especial {
            const char* edit;
            const char* botao;
            const char* campo;
            const char* descricao;
            // Search and check both join the species here, so a condition could name ES columns
            // too; the present ones use only TM.
            const char* condicao;
            const char* mensagem;
        };
        // The first two fields want an entry type. The maintenance one wants three things at once:
        // an output, ORDEM_SERVICO 'I' and INFORMAR_ORDEM_SERVICO 1, and its message lists all
        // three.
        const Especial especiais[] = {
            {"DBEditRetMatREq", "b_ret_mat", "TP_MOV_RETORNO_MATERIAL", "DESC_TIPO_RETMAT", "TM.OPERACAO = 'E'",
             "Tipo de movimentação informado para o Retorno dos materiais da requisição inválido! Por favor verifique "
             "se o Tipo de Movimentação Informado é de Entrada!"},
            {"DBEdtEntReqAlm", "b_ent_req", "TP_MOV_ENTRADA_ALMOX_DESTINO", "DESC_TIPO_ENT", "TM.OPERACAO = 'E'",
             "Tipo de movimentação informado para a entrada dos materiais da requisição no almoxarifado de destino "
             "inválido! Por favor verifique se o Tipo de Movimentação Informado é de Entrada!"},
            {"edTipoManutencao", "btnTipoManutencao", "TP_MOV_OS_MANUT_INDUSTRIAL", "DESCRICAO_MV_MANUTENCAO",
             "TM.OPERACAO = 'S' AND TM.ORDEM_SERVICO = 'I' AND TM.INFORMAR_ORDEM_SERVICO = 1",
             "É Necessário Informar um Tipo de Movimentação que esteja marcado: \"Saída\", \"Manutenção Industrial\" "
             "e \"Informar Ordem de Serviço\"!"},
        };
        for (const Especial& t : especiais)
            Liga(f, t.edit, t.botao, t.campo, Padrao(SqlTipos(t.condicao, true)),
                 TipoEspecial(t.campo, t.descricao, t.condicao, QString::fromUtf8(t.mensagem)));
    }

    static void LigaAlmoxarifadosESetores(Form& f)
    {
        // The company is read when the button is pressed, not when the fields are bound, so the
        // list follows the company chosen on the form at that moment. This is why Padrao, with its
        // fixed text, is not used.
        const Busca almoxarifados = [](Form& f) {
            return Pesquisa5(QStringLiteral("SELECT /*PRG #4773*/ A.CODIGO_ALMOXARIFADO \"Código\", A.NOME \"Descrição\" "
                                            "FROM NORIX_MAT.V_ALMOXARIFADO A WHERE A.CODIGO_EMPRESA = ")
                                 + Numero(f.EmpresaEscolhida()),
                             1, 2, 3);
        };
        // The check limits the warehouse to the same company as the search. The final true in the
        // calls below also removes a refused code from the row, so a warehouse of another company
        // does not stay there.
        const auto daEmpresa = [](Form& f) { return QStringLiteral("CODIGO_EMPRESA = ") + Numero(f.EmpresaEscolhida()); };
        const QString naoLocalizado = "Atenção! Almoxarifado não localizado. Por favor verifique!";
        Liga(f, "edtAlmoxarifadoReserva", "btnAlmoxarifadoReserva", "ALMOXARIFADO_RESERVA", almoxarifados,
             ComMensagem("ALMOXARIFADO_RESERVA", "DESCRICAO_ALMOXARIFADO_RESERVA", "NORIX_MAT.V_ALMOXARIFADO", "NOME",
                         "CODIGO_ALMOXARIFADO", daEmpresa, naoLocalizado, true));
        Liga(f, "edtAlmoxarifadoRecepcao", "btnAlmoxarifadoRecepcao", "ALMOXARIFADO_RECEP_MATERIAL", almoxarifados,
             ComMensagem("ALMOXARIFADO_RECEP_MATERIAL", "DESC_ALMOXARIFADO_RECEPCAO", "NORIX_MAT.V_ALMOXARIFADO", "NOME",
                         "CODIGO_ALMOXARIFADO", daEmpresa, naoLocalizado, true));

        // The edit shows the code the user knows; the row keeps the record's internal key.
        const auto porChaveInterna = [](QString campo, QString chave, QString descricao, QString tabela,
                                        QString colunas, QString colunaCodigo, QString filtro, QString mensagem) {
            // Three columns move together: the visible code, the internal key and the description.
            // An empty edit clears the key as well; otherwise the row would go on pointing to the
            // record chosen before.
            return [=](Form& f, ui::TDBEdit* e) {
                if (e->Text().trimmed().isEmpty()) {
                    Atribui(f, chave, QVariant());
                    Atribui(f, descricao, QVariant());
                    return;
                }
                // The lookup goes by the visible code and reads both columns in one step. A result
                // without a record is the unknown code.
                const auto registro =
                    U_NORIX::BuscaRegistroCampos(tabela, colunas, colunaCodigo, filtro, Valor(f, campo));
                if (!registro) {
                    // The key is cleared before the abort, so a refused code never leaves the
                    // previous record's key in the row.
                    Aviso(mensagem);
                    Atribui(f, chave, QVariant());
                    Atribui(f, descricao, QVariant());
                    core::Abort();
                }
                // The order follows colunas: the key must be listed first and the description
                // second, as in "ID_SETOR_INDUSTRIA, DESCRICAO". Swapping them there would store
                // the description as the key.
                Atribui(f, chave, registro->Items(0)->Value());
                Atribui(f, descricao, registro->Items(1)->Value());
            };
        };
        Liga(f, "edtSetorResponsavelBRC", "btnSetorResponsavelBRC", "CODIGO_BRC_BLOQ_REC_SETOR",
             Padrao("SELECT /*PRG #4773*/ S.CODIGO_SETOR \"Código\", S.DESCRICAO \"Descrição\" "
                    "FROM NORIX_PCP.SETOR_INDUSTRIA S WHERE S.ATIVO = 1"),
             porChaveInterna("CODIGO_BRC_BLOQ_REC_SETOR", "BRC_BLOQUEIO_RECEPCAO_SETOR", "DESCRICAO_BRC_BLOQ_REC_SETOR",
                             "NORIX_PCP.SETOR_INDUSTRIA", "ID_SETOR_INDUSTRIA, DESCRICAO", "CODIGO_SETOR", "ATIVO = 1",
                             "Atenção! Setor Responsável não localizado. Por favor verifique!"));
        Liga(f, "edtMotivoBloqueioBRC", "btnMotivoBloqueioBRC", "CODIGO_BRC_BLOQ_REC_MOTIVO",
             Padrao("SELECT /*PRG #4773*/ M.CODIGO_MOTIVO_BLOQUEIO \"Código\", M.DESCRICAO \"Descrição\" "
                    "FROM NORIX_PCP.MOTIVO_BLOQUEIO M WHERE M.ATIVO = 1 AND M.TIPO = 'B'"),
             porChaveInterna("CODIGO_BRC_BLOQ_REC_MOTIVO", "BRC_BLOQUEIO_RECEPCAO_MOTIVO",
                             "DESCRICAO_BRC_BLOQ_REC_MOTIVO", "NORIX_PCP.MOTIVO_BLOQUEIO", "ID_MOTIVO_BLOQUEIO, DESCRICAO",
                             "CODIGO_MOTIVO_BLOQUEIO", "ATIVO = 1 AND TIPO = 'B' ",
                             "Atenção! Motivo Bloqueio não localizado. Por favor verifique!"));

        Liga(f, "DBEUsuarioSolicitacaoAutomatica", "sbPesquisaUserName", "USUARIO_SOLICITACAO_AUTOMATICA",
             [](Form&) {
                 // This search uses the other dialog, whose query is shared through a global
                 // object. It is closed and its text cleared first, because Add() appends lines
                 // and would leave the statement of the previous search in front.
                 db::TQuery* q = F_PesquisaGlobal->Query;
                 q->Close();
                 q->SQL.Clear();
                 q->SQL.Add(QStringLiteral("SELECT F.NOME \"Nome\", F.CODIGO_FUNCIONARIO \"Código\" "
                                           "FROM NORIX_RH.FUNCIONARIO F, NORIX_VEN.V_ENTIDADE E "
                                           "WHERE F.ID_ENTIDADE = E.ID_ENTIDADE AND UPPER(F.NOME) LIKE :WordSearch"));
                 // Column 2 is the employee's code; the name comes first because the user searches
                 // by it. The typed words reach the statement through the :WordSearch parameter.
                 F_PesquisaGlobal->ResultField = 2;
                 F_PesquisaGlobal->WordSearch = true;
                 return F_PesquisaGlobal->Open();
             },
             [](Form& f, ui::TDBEdit* e) {
                 // This exit has three outcomes. An empty edit clears the name; an unknown
                 // employee is reported and the focus returned, without an abort; an inactive one
                 // is reported and the exit aborted.
                 if (e->Text().trimmed().isEmpty()) {
                     Atribui(f, "NOME_FUNCIONARIO_SOLIC_AUTOM", QVariant());
                     return;
                 }
                 Consulta c("SELECT /*PRG #4773*/ Codigo_Funcionario, nome, id_entidade FROM NORIX_RH.Funcionario "
                            "WHERE Codigo_Funcionario = :funcionario");
                 // Text that is not a whole number raises a conversion error here, before the
                 // query is opened. The empty case has to be handled above for that reason.
                 c.q->ParamByName("funcionario")->SetAsInteger(int(Inteiro(e->Text())));
                 db::TQuery& q = c.abre();
                 if (q.IsEmpty()) {
                     // The one check that reports a missing code without keeping the user in the field.
                     Erro("Funcionário Inexistente !");
                     Foca(e);
                     return;
                 }
                 // The name is written before the active test, so an employee refused as inactive
                 // already has the name shown beside the code.
                 Atribui(f, "NOME_FUNCIONARIO_SOLIC_AUTOM", q.FieldByName("NOME")->Value());
                 if (U_NORIX::EntidadeAtiva(q.FieldByName("ID_ENTIDADE")->AsFloat()) == 0) {
                     Erro("Atenção! Esse Funcionário encontra-se inativado no Sistema. Verificar o Cadastro de "
                          "Entidades! ");
                     core::Abort();
                 }
             });
    }

    // Reimbursement: a code that is not found is reported, but never keeps the user in the field.
    static void LigaRessarcimento(Form& f)
    {
        Liga(f, "Edt_CodigoEmpresaLocal", "Sp_EmpresaLocal", "CODIGO_EMPRESA_LOCAL",
             [](Form&) {
                 // The company's name is listed first and its code second, hence the result column
                 // 2. The other searches of this group with the description in front do the same.
                 return Pesquisa5("SELECT RAZAO_SOCIAL \"Razão Social\", CODIGO_EMPRESA \"Código\" FROM NORIX_FIS.EMPRESA",
                                  2, 2, 1);
             },
             [](Form& f, ui::TDBEdit* e) {
                 const QVariant codigo = Valor(f, "CODIGO_EMPRESA_LOCAL");
                 // Zero counts as no company, the same as an empty field: the description is
                 // cleared and no message is shown.
                 if (Vazio(codigo) || codigo.toDouble() == 0) {
                     Atribui(f, "DESCRICAO_EMPRESA_LOCAL", QVariant());
                     return;
                 }
                 Consulta c("select RAZAO_SOCIAL ,CODIGO_EMPRESA from NORIX_FIS.EMPRESA where CODIGO_EMPRESA = :CODIGO_EMPRESA");
                 c.numero("CODIGO_EMPRESA", codigo.toDouble());
                 db::TQuery& q = c.abre();
                 if (q.IsEmpty()) {
                     Erro("Empresa Local informada não cadastrada!");
                     Atribui(f, "DESCRICAO_EMPRESA_LOCAL", QVariant());
                     // The focus goes back to the edit, but there is no abort: the check ends
                     // normally and the unknown code stays in the row with its description
                     // cleared.
                     Foca(e);
                     return;
                 }
                 Atribui(f, "DESCRICAO_EMPRESA_LOCAL", q.FieldByName("RAZAO_SOCIAL")->Value());
             });
        Liga(f, "Edt_SequencialEspecieTitulo", "Spb_EspecieTitulo", "CODIGO_ESPECIE_RESSARCIMENTO",
             [](Form&) {
                 return Pesquisa5("SELECT DESCRICAO \"Descrição\", CODIGO_ESPECIE \"Código\" FROM NORIX_FIN.ESPECIE_TITULO",
                                  2, 2, 1);
             },
             [](Form& f, ui::TDBEdit* e) {
                 // The description and the species' sequential key are cleared and filled as a
                 // pair, so the stored key always belongs to the code shown after a completed
                 // check.
                 if (e->Text().trimmed().isEmpty()) {
                     Limpa(f, {"DESCRICAO_ESPECIE_RESSARC", "SEQUENCIAL_ESPECIE_TITULO"});
                     return;
                 }
                 Consulta c("SELECT DESCRICAO, CODIGO_ESPECIE, SEQUENCIAL_ESPECIE_TITULO FROM NORIX_FIN.ESPECIE_TITULO "
                            "WHERE CODIGO_ESPECIE = :CODIGO_ESPECIE");
                 c.texto("CODIGO_ESPECIE", Valor(f, "CODIGO_ESPECIE_RESSARCIMENTO").toString());
                 db::TQuery& q = c.abre();
                 if (q.IsEmpty()) {
                     Erro("Espécie informada não cadastrada!");
                     Limpa(f, {"DESCRICAO_ESPECIE_RESSARC", "SEQUENCIAL_ESPECIE_TITULO"});
                     Foca(e);
                     return;
                 }
                 Atribui(f, "DESCRICAO_ESPECIE_RESSARC", q.FieldByName("DESCRICAO")->Value());
                 Atribui(f, "SEQUENCIAL_ESPECIE_TITULO", q.FieldByName("SEQUENCIAL_ESPECIE_TITULO")->Value());
             });
        Liga(f, "Edt_CodigoContaContabil", "Spb_ContaContabil", "CONTA_CONTABIL",
             [](Form& f) {
                 // The list takes the company from the row being edited, not from the form's
                 // choice or the connection, and the exit check below does the same. The
                 // conditions on the account, its active flag and its level are already in the
                 // text, so only accounts ready for use are offered.
                 return Pesquisa5(
                     QStringLiteral("SELECT EMP.DESCRICAO \"Descrição\", EMP.CODIGO_EMPENHO \"Conta\" "
                                    "FROM NORIX_FIS.CONTA_CONTABIL CC, NORIX_GER.EMPENHO EMP, NORIX_GER.GRUPO_EMPENHO GE "
                                    "WHERE GE.TIPO IN ('R','I') AND EMP.CODIGO_GRUPO_EMPENHO = GE.CODIGO_GRUPO_EMPENHO "
                                    "AND EMP.ATIVO = 1 AND EMP.TIPO_EMPENHO_FINANCEIRO = 1 AND EMP.CODIGO_EMPENHO = CC.CONTA "
                                    "AND CC.ATIVA = 1 AND %1 AND %2 ORDER BY CC.CLASSIFICACAO")
                         .arg(EmpresaOuFiliais("CC.CODIGO_EMPRESA", Valor(f, "CODIGO_EMPRESA").toDouble()),
                              UltimoNivel.arg("CC.CODIGO_CONTA_CONTABIL")),
                     2, 2, 1);
             },
             [](Form& f, ui::TDBEdit* e) {
                 const QVariant conta = Valor(f, "CONTA_CONTABIL");
                 // The account is compared as text. Converting it to a number would not do: text
                 // that is not a plain number converts to 0, and such an account would be taken as
                 // empty.
                 if (Vazio(conta) || conta.toString().trimmed() == QLatin1String("0")) {
                     Limpa(f, {"DESCRICAO_CONTA_CONTABIL", "CODIGO_CONTA_CONTABIL"});
                     return;
                 }
                 // The level and the active flag are read as columns and not put in the WHERE.
                 // That keeps three cases apart, each with its own message: no such account, an
                 // account with others below it, and an inactive one.
                 Consulta c(QStringLiteral(
                                "SELECT CC.DESCRICAO, CC.CONTA, CC.CODIGO_CONTA_CONTABIL, CC.ATIVA, "
                                "NORIX_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) POSSUI_FILHO "
                                "FROM NORIX_FIS.CONTA_CONTABIL CC JOIN NORIX_GER.EMPENHO EMP ON EMP.CODIGO_EMPENHO = CC.CONTA "
                                "WHERE %1 AND CC.CONTA = :CONTA")
                                .arg(EmpresaOuFiliais("CC.CODIGO_EMPRESA")));
                 // Fills the three parameters of the statement: the company twice, for itself and
                 // for its branches, and the account number as text.
                 c.empresa(Valor(f, "CODIGO_EMPRESA").toDouble()).texto("CONTA", conta.toString());
                 db::TQuery& q = c.abre();
                 if (q.IsEmpty()) {
                     Erro("Conta Contábil informada não cadastrada!");
                     Limpa(f, {"DESCRICAO_CONTA_CONTABIL", "CODIGO_CONTA_CONTABIL"});
                     Foca(e);
                     return;
                 }
                 // Unlike an account that is not found, which is only reported, an account with
                 // others below it aborts the exit. Its description and key are not written; the
                 // ones from before stay in the row.
                 if (q.FieldByName("POSSUI_FILHO")->AsInteger() == 1) {
                     Aviso(QStringLiteral("Não pode haver lançamentos para conta ") + e->Text()
                           + QStringLiteral(" porque ela não é do Ultimo Nível"));
                     Foca(e);
                     core::Abort();
                 }
                 // Also aborts, and comes after the level test, so an inactive account that has
                 // others below it gets the message about the level.
                 if (q.FieldByName("ATIVA")->AsInteger() == 0) {
                     Aviso("Conta Contábil Desativada!!");
                     Foca(e);
                     core::Abort();
                 }
                 Atribui(f, "DESCRICAO_CONTA_CONTABIL", q.FieldByName("DESCRICAO")->Value());
                 Atribui(f, "CODIGO_CONTA_CONTABIL", q.FieldByName("CODIGO_CONTA_CONTABIL")->Value());
             });
        Liga(f, "Edt_IdEspecieCobranca", "Spb_EspecieCobranca", "ID_ESPECIE_COBRANCA",
             [](Form&) {
                 return Pesquisa5("SELECT C.DESCRICAO \"Descrição\", C.ID_ESPECIE_COBRANCA \"Código\", "
                                  "DECODE(C.TIPO, 'CO', 'Cobrança', 'CA', 'Carteira', 'CH', 'Cheque-Pré', 'AV', 'À Vista', "
                                  "C.TIPO) \"Tipo\" FROM NORIX_FIN.ESPECIE_COBRANCA C ORDER BY C.DESCRICAO",
                                  2, 2, 1);
             },
             [](Form& f, ui::TDBEdit* e) {
                 // The kind of charge decides whether a bank applies, so this check also switches
                 // the bank and current-account controls and, where no bank applies, empties their
                 // columns.
                 const QVariant id = Valor(f, "ID_ESPECIE_COBRANCA");
                 // Bank and current account are cleared as one set, descriptions and key included.
                 // Once their controls are disabled the user could no longer remove a leftover
                 // value by hand.
                 const auto limpaBanco = [&f] {
                     Limpa(f, {"CODIGO_BANCO", "DESCRICAO_BANCO", "SEQUENCIAL_CONTA_CORRENTE", "NUMERO_CONTA_CORRENTE",
                               "DESCRICAO_CONTA_CORRENTE"});
                 };
                 if (Vazio(id) || id.toDouble() == 0) {
                     Limpa(f, {"DESCRICAO_ESPECIE_COBRANCA", "TIPO_ESPECIE_COBRANCA"});
                     HabilitaBanco(f, false);
                     return;
                 }
                 Consulta c("SELECT ID_ESPECIE_COBRANCA, DESCRICAO, TIPO FROM NORIX_FIN.ESPECIE_COBRANCA "
                            "WHERE ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA");
                 c.numero("ID_ESPECIE_COBRANCA", id.toDouble());
                 db::TQuery& q = c.abre();
                 if (q.IsEmpty()) {
                     Erro("Espécie Cobrança informada não cadastrada!");
                     Limpa(f, {"DESCRICAO_ESPECIE_COBRANCA", "TIPO_ESPECIE_COBRANCA"});
                     Foca(e);
                     HabilitaBanco(f, false);
                     limpaBanco();
                     return;
                 }
                 const QString tipo = q.FieldByName("TIPO")->AsString();
                 Atribui(f, "DESCRICAO_ESPECIE_COBRANCA", q.FieldByName("DESCRICAO")->Value());
                 Atribui(f, "TIPO_ESPECIE_COBRANCA", q.FieldByName("TIPO")->Value());
                 // Only type 'CO' opens the bank fields. For a charge of type 'CA', for example,
                 // the controls are disabled and the five bank and account columns are cleared;
                 // for 'CO' the columns keep their values.
                 HabilitaBanco(f, tipo == QLatin1String("CO"));
                 if (tipo != QLatin1String("CO"))
                     limpaBanco();
             });
        Liga(f, "Edt_Moeda", "Spb_Moeda", "CODIGO_INDICE",
             [](Form&) {
                 return Pesquisa5("SELECT DESCRICAO \"Descrição\", CODIGO_INDICE \"Código\", TIPO \"Tipo\" "
                                  "FROM NORIX_FIN.INDICE ORDER BY CODIGO_INDICE",
                                  2, 2, 1);
             },
             [](Form& f, ui::TDBEdit* e) {
                 const QVariant codigo = Valor(f, "CODIGO_INDICE");
                 // Zero stands for no currency and clears the description quietly. As with the
                 // company above, an unknown code is reported but does not abort.
                 if (Vazio(codigo) || codigo.toDouble() == 0) {
                     Atribui(f, "DESCRICAO_MOEDA", QVariant());
                     return;
                 }
                 Consulta c("SELECT DESCRICAO FROM NORIX_FIN.INDICE WHERE CODIGO_INDICE = :CODIGO_INDICE");
                 c.numero("CODIGO_INDICE", codigo.toDouble());
                 db::TQuery& q = c.abre();
                 if (q.IsEmpty()) {
                     Erro("Moeda informada não cadastrada!");
                     Atribui(f, "DESCRICAO_MOEDA", QVariant());
                     Foca(e);
                     return;
                 }
                 Atribui(f, "DESCRICAO_MOEDA", q.FieldByName("DESCRICAO")->Value());
             });
        // Kept in a variable because the exit of the edit and the click of the button both run it,
        // and this field is not bound through Liga.
        const Saida contaCorrente = [](Form& f, ui::TDBEdit* e) {
            const QVariant numero = Valor(f, "NUMERO_CONTA_CORRENTE");
            // The account number is text, so zero is tested as the text "0", as with the ledger
            // account. Clearing the number also clears the stored key.
            if (Vazio(numero) || numero.toString().trimmed() == QLatin1String("0")) {
                Limpa(f, {"DESCRICAO_CONTA_CORRENTE", "SEQUENCIAL_CONTA_CORRENTE"});
                return;
            }
            Consulta c("SELECT NUMERO_CONTA, NOME DESCRICAO, SEQUENCIAL_CONTA_CORRENTE FROM NORIX_FIN.CONTA_CORRENTE "
                       "WHERE NUMERO_CONTA = :NUMERO_CONTA");
            c.texto("NUMERO_CONTA", numero.toString());
            db::TQuery& q = c.abre();
            if (q.IsEmpty()) {
                Erro("Conta Corrente informada não cadastrada!");
                Limpa(f, {"DESCRICAO_CONTA_CORRENTE", "SEQUENCIAL_CONTA_CORRENTE"});
                Foca(e);
                return;
            }
            Atribui(f, "DESCRICAO_CONTA_CORRENTE", q.FieldByName("DESCRICAO")->Value());
            Atribui(f, "SEQUENCIAL_CONTA_CORRENTE", q.FieldByName("SEQUENCIAL_CONTA_CORRENTE")->Value());
        };
        // Bound by hand because Liga writes the chosen value into the edit's own column. This
        // search returns the account's key, which belongs in another column than the number shown.
        auto* edtConta = dynamic_cast<ui::TDBEdit*>(f.FindComponent("Edt_SequencialContaCorrente"));
        auto* spbConta = dynamic_cast<ui::TSpeedButton*>(f.FindComponent("Spb_ContaCorrente"));
        if (edtConta && spbConta) {
            edtConta->OnExit = [&f, edtConta, contaCorrente](core::TObject*) { contaCorrente(f, edtConta); };
            edtConta->OnKeyDown = ui::ClickOnF3(spbConta);
            // The search returns the account's key; the edit shows its number, read by that key.
            spbConta->OnClick = [&f, edtConta, contaCorrente](core::TObject*) {
                Foca(edtConta);
                // An empty bank converts to 0, and the DECODE in the search then compares
                // B.CODIGO_BANCO with itself, which lists the accounts of all banks. With bank 7
                // the condition becomes B.CODIGO_BANCO = 7 and only that bank's accounts appear.
                const double banco = Valor(f, "CODIGO_BANCO").toDouble();
                const QVariant id = Pesquisa5(
                    QStringLiteral("SELECT C.NOME \"Descrição\", C.NUMERO_CONTA \"Conta\", B.NOME \"Banco\", "
                                   "A.NOME \"Agência\", C.SEQUENCIAL_CONTA_CORRENTE \"ID\" "
                                   "FROM NORIX_FIN.CONTA_CORRENTE C, NORIX_FIN.AGENCIA A, NORIX_FIN.BANCO B "
                                   "WHERE C.SEQUENCIAL_AGENCIA = A.SEQUENCIAL_AGENCIA AND A.CODIGO_BANCO = B.CODIGO_BANCO "
                                   "AND B.CODIGO_BANCO = DECODE(NVL(%1,0),0,B.CODIGO_BANCO, %1) ORDER BY C.NOME")
                        .arg(Numero(banco)),
                    5, 2, 1);
                if (!id.isValid() || id.isNull())
                    return;
                // The key is written first, then the number read by that key. The check runs last
                // because it looks the account up by the number in the row.
                Atribui(f, "SEQUENCIAL_CONTA_CORRENTE", id);
                Atribui(f, "NUMERO_CONTA_CORRENTE",
                        U_NORIX::BuscaValorCampo("NORIX_FIN.CONTA_CORRENTE", "NUMERO_CONTA", "SEQUENCIAL_CONTA_CORRENTE",
                                                 {}, id));
                contaCorrente(f, edtConta);
            };
        }
        Liga(f, "Edt_CodigoBanco", "Spb_Banco", "CODIGO_BANCO",
             [](Form&) {
                 return Pesquisa5("SELECT NOME \"Descrição\", CODIGO_BANCO \"Código\" FROM NORIX_FIN.BANCO ORDER BY CODIGO_BANCO",
                                  2, 2, 1);
             },
             [](Form& f, ui::TDBEdit* e) {
                 const QVariant codigo = Valor(f, "CODIGO_BANCO");
                 if (Vazio(codigo) || codigo.toDouble() == 0) {
                     Atribui(f, "DESCRICAO_BANCO", QVariant());
                     return;
                 }
                 // The outer join keeps a bank that has no current account of its own: the row
                 // still comes back, with null account columns. With an inner join such a bank
                 // would be reported as not registered.
                 Consulta c("SELECT B.NOME, CC.SEQUENCIAL_CONTA_CORRENTE, CC.NUMERO_CONTA, CC.NOME NOME_CONTA "
                            "FROM NORIX_FIN.BANCO B, NORIX_FIN.CONTA_CORRENTE CC "
                            "WHERE CC.SEQUENCIAL_CONTA_CORRENTE(+) = B.SEQUENCIAL_CONTA_CORRENTE "
                            "AND B.CODIGO_BANCO = :CODIGO_BANCO");
                 c.numero("CODIGO_BANCO", codigo.toDouble());
                 db::TQuery& q = c.abre();
                 if (q.IsEmpty()) {
                     Erro("Banco informado não cadastrado!");
                     Atribui(f, "DESCRICAO_BANCO", QVariant());
                     Foca(e);
                     return;
                 }
                 Atribui(f, "DESCRICAO_BANCO", q.FieldByName("NOME")->Value());
                 // Choosing a bank also brings its own current account, replacing the one in the
                 // row. When the bank has none, the three values are null and Atribui clears the
                 // columns.
                 Atribui(f, "SEQUENCIAL_CONTA_CORRENTE", q.FieldByName("SEQUENCIAL_CONTA_CORRENTE")->Value());
                 Atribui(f, "NUMERO_CONTA_CORRENTE", q.FieldByName("NUMERO_CONTA")->Value());
                 Atribui(f, "DESCRICAO_CONTA_CORRENTE", q.FieldByName("NOME_CONTA")->Value());
             });
    }

    static void HabilitaBanco(Form& f, bool ligado)
    {
        // Each edit is handled together with its button. Both pairs follow the same switch, since
        // a current account makes sense only with a bank.
        for (auto [edit, botao] : {std::pair{f.Edt_CodigoBanco, f.Spb_Banco}, {f.Edt_SequencialContaCorrente, f.Spb_ContaCorrente}}) {
            edit->SetEnabled(ligado);
            edit->SetColor(ligado ? ui::clWhite : ui::clBtnFace);
            // The button copies the state the edit really has after the change, so the two cannot
            // differ.
            botao->SetEnabled(edit->Enabled());
        }
    }

    // Cost objects linked to the DIFAL account, when the unified chart demands one of them.
    static QString RestricaoObjetoCustoDifal(Form& f)
    {
        // Returns an SQL condition, or an empty text when any test on the way fails: the chart
        // must be unified, the account must be found and ask for a cost centre, and at least one
        // cost object must be linked to it. An empty text means that the caller applies no
        // restriction.
        if (f.plano_contas_unificado != 1)
            return {};
        Consulta c(QStringLiteral("SELECT CC.POSSUI_CENTRO_CUSTO, CC.CODIGO_CONTA_CONTABIL FROM NORIX_FIS.CONTA_CONTABIL CC "
                                  "WHERE CC.CONTA = :CONTA AND CC.ATIVA = 1 AND CC.VISIVEL_FINANCEIRO = 1 AND %1 AND %2")
                       .arg(EmpresaOuFiliais("CC.CODIGO_EMPRESA"), UltimoNivel.arg("CC.CODIGO_CONTA_CONTABIL")));
        // In this row CODIGO_CONTA_CONTABIL_DIFAL holds the account number the user sees, so it is
        // compared with CONTA. The internal key is the one read from the result below.
        c.empresa(f.EmpresaEscolhida()).texto("CONTA", Valor(f, "CODIGO_CONTA_CONTABIL_DIFAL").toString());
        db::TQuery& q = c.abre();
        if (q.IsEmpty() || q.FieldByName("POSSUI_CENTRO_CUSTO")->AsInteger() != 1)
            return {};
        const double conta = q.FieldByName("CODIGO_CONTA_CONTABIL")->AsFloat();
        Consulta ligados("SELECT COUNT(*) N FROM NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO WHERE CODIGO_CONTA_CONTABIL = :CONTA");
        ligados.numero("CONTA", conta);
        // COUNT returns one row even when nothing is linked, so it is read without an IsEmpty()
        // test. An account without links leaves the choice free, as the condition would otherwise
        // match no cost object.
        if (ligados.abre().FieldByName("N")->AsInteger() == 0)
            return {};
        // Starts with " AND", so it can be appended only to a statement that already has a WHERE.
        // It names the outer table as OBJETO_CUSTO, so that statement must read the table without
        // an alias.
        return QStringLiteral(" AND EXISTS (SELECT 1 FROM NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO "
                              "WHERE CO.CODIGO_OBJETO_CUSTO = OBJETO_CUSTO.CODIGO_OBJETO_CUSTO "
                              "AND CO.CODIGO_CONTA_CONTABIL = %1)")
            .arg(Numero(conta));
    }

    static void LigaDifal(Form& f)
    {
        Liga(f, "Edt_CodigoFornecedorDifal", "SpB_FornecedorDifal", "CODIGO_FORNECEDOR_DIFAL",
             [](Form&) {
                 return Pesquisa5("SELECT Razao_Social \"Razão Social\", Codigo_Fornecedor \"Código\" FROM NORIX_MAT.FORNECEDOR",
                                  2, 1, 1);
             },
             [](Form& f, ui::TDBEdit* e) {
                 // While the row is only viewed the check does nothing, so moving through the
                 // fields neither shows messages nor changes the row.
                 if (!f.Editando())
                     return;
                 if (e->Text().trimmed().isEmpty()) {
                     Limpa(f, {"CODIGO_CONTA_CONTABIL_DIFAL", "RAZAO_SOCIAL_FORNECEDOR_DIFAL"});
                     return;
                 }
                 Consulta c("SELECT RAZAO_SOCIAL DESCRICAO FROM NORIX_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR");
                 c.numero("CODIGO_FORNECEDOR", Valor(f, "CODIGO_FORNECEDOR_DIFAL").toDouble());
                 db::TQuery& q = c.abre();
                 // Unlike the reimbursement checks, an unknown supplier aborts the exit, after the
                 // old name is cleared and the focus returned.
                 if (q.IsEmpty()) {
                     Aviso("ATENÇÃO! Fornecedor não encontrado.");
                     Atribui(f, "RAZAO_SOCIAL_FORNECEDOR_DIFAL", QVariant());
                     Foca(e);
                     core::Abort();
                 }
                 Atribui(f, "RAZAO_SOCIAL_FORNECEDOR_DIFAL", q.FieldByName("DESCRICAO")->Value());
             });
        // The false at the end of this call makes the button open the search without first moving
        // the focus to the edit. The column bound here receives the account number, although its
        // name suggests a key.
        Liga(
            f, "Edt_ContaContabilDifal", "SpB_ContaContabilDifal", "CODIGO_CONTA_CONTABIL_DIFAL",
            [](Form& f) {
                return Pesquisa5(QStringLiteral("SELECT CC.DESCRICAO \"Descrição\", CC.CONTA \"Conta\" "
                                                "FROM NORIX_FIS.CONTA_CONTABIL CC WHERE CC.ATIVA = 1 "
                                                "AND CC.VISIVEL_FINANCEIRO = 1 AND %1 AND %2")
                                     .arg(EmpresaOuFiliais("CC.CODIGO_EMPRESA", f.EmpresaEscolhida()),
                                          UltimoNivel.arg("CC.CODIGO_CONTA_CONTABIL")),
                                 2, 2, 1);
            },
            [](Form& f, ui::TDBEdit* e) {
                if (!f.Editando())
                    return;
                if (e->Text().trimmed().isEmpty()) {
                    Limpa(f, {"CONTA_CONTABIL_DIFAL", "CODIGO_CONTA_CONTABIL_DIFAL", "DESC_CONTA_CONTABIL_DIFAL"});
                    return;
                }
                // Visibility and level are in the WHERE, so an account failing either is reported
                // as not found. The active flag is read as a column and gets its own message.
                Consulta c(QStringLiteral("SELECT CODIGO_CONTA_CONTABIL, ATIVA, DESCRICAO FROM NORIX_FIS.CONTA_CONTABIL "
                                          "WHERE CONTA = :CONTA AND VISIVEL_FINANCEIRO = 1 AND %1 AND %2")
                               .arg(EmpresaOuFiliais("CODIGO_EMPRESA"), UltimoNivel.arg("CODIGO_CONTA_CONTABIL")));
                c.empresa(f.EmpresaEscolhida()).texto("CONTA", Valor(f, "CODIGO_CONTA_CONTABIL_DIFAL").toString());
                db::TQuery& q = c.abre();
                if (q.IsEmpty()) {
                    Aviso("ATENÇÃO! Conta Contabil não encontrada!");
                    // The typed number stays in the row so that the user can correct it; the key
                    // and the description, which would belong to another account, are cleared.
                    Limpa(f, {"CONTA_CONTABIL_DIFAL", "DESC_CONTA_CONTABIL_DIFAL"});
                    Foca(f.Edt_ContaContabilDifal);
                    core::Abort();
                }
                if (q.FieldByName("ATIVA")->AsInteger() == 0) {
                    Aviso("ATENÇÃO! Conta Contábil Desativada!");
                    Foca(f.Edt_ContaContabilDifal);
                    core::Abort();
                }
                // CONTA_CONTABIL_DIFAL receives the internal key, while
                // CODIGO_CONTA_CONTABIL_DIFAL keeps the number typed. The names read the other way
                // round, so take care when using either column elsewhere.
                Atribui(f, "CONTA_CONTABIL_DIFAL", q.FieldByName("CODIGO_CONTA_CONTABIL")->Value());
                Atribui(f, "DESC_CONTA_CONTABIL_DIFAL", q.FieldByName("DESCRICAO")->Value());
            },
            false);

        // Kept in a variable because both the exit bound by Liga and the separate click handler
        // below run it.
        const Saida objetoCusto = [](Form& f, ui::TDBEdit* e) {
            if (e->Text().trimmed().isEmpty()) {
                Atribui(f, "DESCRICAO_OBJETO_CUSTO_DIFAL", QVariant());
                return;
            }
            // The flag is a member of the form. It is switched off only while a choice from the
            // search is being checked; for a typed code the restriction by account applies, so an
            // object not linked to the account is reported as not found.
            const QString restricao = f.ValidaObjetoCustoDaContaContabil ? RestricaoObjetoCustoDifal(f) : QString();
            Consulta c("SELECT ATIVO, DESCRICAO FROM NORIX_GER.OBJETO_CUSTO WHERE CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO"
                       + restricao);
            c.numero("CODIGO_OBJETO_CUSTO", Valor(f, "CODIGO_OBJETO_CUSTO_DIFAL").toDouble());
            db::TQuery& q = c.abre();
            if (q.IsEmpty()) {
                Aviso("ATENÇÃO! Objeto de Custo não encontrado.");
                Atribui(f, "DESCRICAO_OBJETO_CUSTO_DIFAL", QVariant());
                Foca(e);
                core::Abort();
            }
            // The active flag is tested after the row is found, which separates an inactive object
            // from an unknown one. The description is not touched in this case.
            if (q.FieldByName("ATIVO")->AsInteger() == 0) {
                Aviso("Objeto de Custo não esta Ativo!!");
                Foca(e);
                core::Abort();
            }
            Atribui(f, "DESCRICAO_OBJETO_CUSTO_DIFAL", q.FieldByName("DESCRICAO")->Value());
        };
        // The search is bound below: a cost object chosen from the restricted list needs no second
        // check against the account.
        Liga(f, "Edt_CodigoObjetoCustoDifal", "SpB_ObjetoCustoDifal", "CODIGO_OBJETO_CUSTO_DIFAL",
             [](Form&) { return QVariant(); }, objetoCusto);
        auto* b = f.SpB_ObjetoCustoDifal;
        auto* e = f.Edt_CodigoObjetoCustoDifal;
        // Takes the place of the click handler that Liga installed, whose search returns nothing;
        // the exit check and the key handler from Liga stay. The list is built with the account's
        // restriction at the moment of the click.
        b->OnClick = [&f, e, objetoCusto](core::TObject*) {
            Foca(e);
            const QVariant escolhido = Pesquisa5("SELECT Descricao \"Descrição\", Codigo_Objeto_Custo \"Código\" "
                                                 "FROM NORIX_GER.OBJETO_CUSTO WHERE Ativo = 1"
                                                     + RestricaoObjetoCustoDifal(f),
                                                 2, 1, 1);
            // Left before the flag is touched, so a cancelled search needs nothing restored.
            if (!escolhido.isValid() || escolhido.isNull())
                return;
            Atribui(f, "CODIGO_OBJETO_CUSTO_DIFAL", escolhido);
            // The list was already limited to the account's objects, so this one check runs
            // without repeating those queries.
            f.ValidaObjetoCustoDaContaContabil = false;
            try {
                objetoCusto(f, e);
            } catch (...) {
                // The check may abort by an exception. The flag has to be set again on that path
                // too, or later exits would stop testing typed codes against the account. The
                // exception is thrown on, so the abort still takes effect.
                f.ValidaObjetoCustoDaContaContabil = true;
                throw;
            }
            f.ValidaObjetoCustoDaContaContabil = true;
        };
    }

    // The columns and controls of one advance: the purchase order's or the return's.
    struct Adto {
        const char* conta;       // account number shown in the edit
        const char* chave;       // the account's internal key, stored
        const char* descricao;
        const char* objeto;
        const char* descObjeto;
        // Receives whether the account asks for a cost centre, as RegraObjetoCustoAdto reads it
        // from the account.
        const char* possuiCentro;
        // Names of the cost object's edit and button, which TravaObjetoCustoAdto looks up on the
        // form to lock or open them.
        const char* editObjeto;
        const char* botaoObjeto;
        bool empresaAtual;       // the connection's company, else the row's
    };
    static const Adto& AdtoOC()
    {
        // Static, because the handlers built below keep a reference to this record for as long as
        // they are bound. A local Adto passed to those functions would leave them with a dangling
        // reference.
        static const Adto a{"CONTA_ADTO_OC", "CONTA_CONTABIL_ADTO_OC", "DESC_CONTA_CONTABIL_ADTO_OC",
                            "OBJETO_CUSTO_ADTO_OC", "DESC_OBJTO_CUSTO_ADTO_OC", "POSSUI_CENTRO_CUSTO_ADTO_OC",
                            "DBEditObjetoCustoAdto_OC", "b_objetocustoAdto_OC", false};
        return a;
    }
    static const Adto& AdtoDevolucao()
    {
        // The fields go by position, so mind the first two: here CONTA_CONTABIL_ADTO is the number
        // shown in the edit, whereas in the purchase order's record the similar name
        // CONTA_CONTABIL_ADTO_OC is the internal key.
        static const Adto a{"CONTA_CONTABIL_ADTO", "CODIGO_CONTA_CONTABIL_ADTO", "DESC_CONTA_CONTABIL_ADTO",
                            "CODIGO_OBJETO_CUSTO_ADTO", "DESC_OBJTO_CUSTO_ADTO", "POSSUI_CENTRO_CUSTO_ADTO",
                            "edtObjetoCustoAdto", "btnObjetoCustoAdto", true};
        return a;
    }
    static double EmpresaDoAdto(Form& f, const Adto& a)
    {
        // Search and exit check both ask here, so they use the same company and an account offered
        // by the list is also looked for in the right place on exit.
        return a.empresaAtual ? U_NORIX::EmpresaAtual().toDouble() : Valor(f, "CODIGO_EMPRESA").toDouble();
    }

    // Locks or opens the advance's cost object by what its account demands.
    static void TravaObjetoCustoAdto(Form& f, const Adto& a, bool trava)
    {
        auto* e = dynamic_cast<ui::TDBEdit*>(f.FindComponent(a.editObjeto));
        auto* b = dynamic_cast<ui::TSpeedButton*>(f.FindComponent(a.botaoObjeto));
        if (!e || !b)
            return;
        // The edit is made read-only, not disabled, so its value can still be read and focused by
        // mouse; it is only taken out of the tab order. The button's state also serves as the sign
        // of the lock that BuscaObjetoAdto tests.
        b->SetEnabled(!trava);
        e->SetReadOnly(trava);
        e->SetTabStop(!trava);
        e->SetColor(trava ? ui::clMenu : ui::clWindow);
    }

    static void RegraObjetoCustoAdto(Form& f, const QVariant& conta, const Adto& a = AdtoOC())
    {
        // Reads two facts about the account: whether it asks for a cost centre, and how many cost
        // objects are linked to it. They decide among three outcomes: one possible object is
        // filled in and locked, a free choice is opened, or the object is cleared and locked.
        Consulta c("SELECT C.CONTA, C.POSSUI_CENTRO_CUSTO, "
                   "(SELECT COUNT(*) FROM NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO X WHERE X.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL) POSSUI_OBJETO_CUSTO, "
                   "C.CODIGO_CONTA_CONTABIL "
                   "FROM NORIX_FIS.CONTA_CONTABIL C JOIN NORIX_GER.EMPENHO E ON E.CODIGO_EMPENHO = C.CONTA "
                   "WHERE C.CONTA = :CONTA");
        c.texto("CONTA", conta.toString());
        db::TQuery& q = c.abre();
        // An account that is not found counts as asking for no cost centre and having no links, so
        // it ends in the last branch, with the object cleared and locked.
        const int possuiCentro = q.IsEmpty() ? 0 : q.FieldByName("POSSUI_CENTRO_CUSTO")->AsInteger();
        const int ligados = q.IsEmpty() ? 0 : q.FieldByName("POSSUI_OBJETO_CUSTO")->AsInteger();
        QVariant objeto, descricao;
        // The object is read only when exactly one is linked, since only then is there nothing to
        // choose. The LEFT JOIN returns the link even if the object's own record is not found,
        // with a null description.
        if (ligados == 1) {
            Consulta o("SELECT X.CODIGO_OBJETO_CUSTO, O.DESCRICAO FROM NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO X "
                       "LEFT JOIN NORIX_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = X.CODIGO_OBJETO_CUSTO "
                       "WHERE X.CODIGO_CONTA_CONTABIL = :CONTA");
            o.numero("CONTA", q.FieldByName("CODIGO_CONTA_CONTABIL")->AsFloat());
            db::TQuery& r = o.abre();
            objeto = r.FieldByName("CODIGO_OBJETO_CUSTO")->Value();
            descricao = r.FieldByName("DESCRICAO")->Value();
        }
        // The row is put into edit mode before the writes, even if the values turn out to be the
        // same. Call this only where changing the row is acceptable.
        if (!f.Editando())
            f.MainTable->Edit();
        Atribui(f, a.possuiCentro, possuiCentro);
        // With a cost centre and 1 linked object, that object is written and locked. With a cost
        // centre and 0 or 3 links, the branch below opens the field and keeps its current value.
        // Without a cost centre, the object is cleared and locked whatever the links.
        if (possuiCentro == 1 && ligados == 1) {
            Atribui(f, a.objeto, objeto);
            Atribui(f, a.descObjeto, descricao);
            TravaObjetoCustoAdto(f, a, true);
        } else if (possuiCentro != 0) {
            TravaObjetoCustoAdto(f, a, false);
        } else {
            Atribui(f, a.objeto, QVariant());
            Atribui(f, a.descObjeto, QVariant());
            TravaObjetoCustoAdto(f, a, true);
        }
    }

    static Busca BuscaContaAdto(const Adto& a)
    {
        // Holds the record by reference, which works because AdtoOC() and AdtoDevolucao() return
        // static ones. The company is worked out at each click, and the account number is listed
        // first, so column 1 goes into the edit.
        return [&a](Form& f) {
            return Pesquisa5(QStringLiteral("SELECT CONTA \"Conta\", CLASSIFICACAO \"Classificação\", "
                                            "DESCRICAO \"Descrição\" FROM NORIX_FIS.CONTA_CONTABIL "
                                            "WHERE ATIVA = 1 AND %1 AND %2 ORDER BY CLASSIFICACAO")
                                 .arg(EmpresaOuFiliais("CODIGO_EMPRESA", EmpresaDoAdto(f, a)),
                                      UltimoNivel.arg("CODIGO_CONTA_CONTABIL")),
                             1, 2, 3);
        };
    }

    static Saida SaidaContaAdto(const Adto& a)
    {
        // Checks the account, stores its key and description, and then lets the rule settle the
        // cost object. The work is skipped unless the row is being edited, which matters because
        // the rule would put the row into edit mode.
        return [&a](Form& f, ui::TDBEdit* e) {
            if (!f.Editando())
                return;
            if (e->Text().trimmed().isEmpty()) {
                // Number, key and description go together when the edit is emptied, so the row
                // does not keep the key of an account no longer shown.
                Limpa(f, {a.conta, a.chave, a.descricao});
                return;
            }
            // Active flag, company and level are all in the WHERE, so an account failing any of
            // them gives the same "not found" message.
            Consulta c(QStringLiteral("SELECT CODIGO_CONTA_CONTABIL, DESCRICAO, POSSUI_CENTRO_CUSTO "
                                      "FROM NORIX_FIS.CONTA_CONTABIL WHERE CONTA = :CONTA AND ATIVA = 1 AND %1 AND %2")
                           .arg(EmpresaOuFiliais("CODIGO_EMPRESA"), UltimoNivel.arg("CODIGO_CONTA_CONTABIL")));
            const QVariant conta = Valor(f, a.conta);
            c.empresa(EmpresaDoAdto(f, a)).texto("CONTA", conta.toString());
            db::TQuery& q = c.abre();
            if (q.IsEmpty()) {
                Aviso("ATENÇÃO! Conta Contabil não encontrada. Por favor verifique.");
                // The number is left out on purpose of what is cleared: the user returns to the
                // edit with the typed text still there.
                Limpa(f, {a.chave, a.descricao});
                Foca(e);
                core::Abort();
            }
            Atribui(f, a.chave, q.FieldByName("CODIGO_CONTA_CONTABIL")->Value());
            Atribui(f, a.descricao, q.FieldByName("DESCRICAO")->Value());
            // An account without a cost centre loses its object here, and the rule called next
            // then locks the field. The rule comes last because it looks at the account just
            // accepted.
            if (q.FieldByName("POSSUI_CENTRO_CUSTO")->AsInteger() == 0)
                Limpa(f, {a.objeto, a.descObjeto});
            RegraObjetoCustoAdto(f, conta, a);
        };
    }

    static Busca BuscaObjetoAdto(const Adto& a)
    {
        return [&a](Form& f) -> QVariant {
            // Locked by its account: the search offers nothing.
            auto* b = dynamic_cast<ui::TSpeedButton*>(f.FindComponent(a.botaoObjeto));
            if (b && !b->Enabled())
                return {};
            // Reached only when the button is enabled or was not found. The list shows active
            // objects and the exit check asks for ATIVO = 1 too, so a choice from it passes.
            return Pesquisa5("SELECT CODIGO_OBJETO_CUSTO \"Código\", DESCRICAO \"Descrição\" "
                             "FROM NORIX_GER.OBJETO_CUSTO WHERE ATIVO = 1 ORDER BY DESCRICAO",
                             1, 2, 3);
        };
    }

    static Saida SaidaObjetoAdto(const Adto& a)
    {
        return [&a](Form& f, ui::TDBEdit* e) {
            if (!f.Editando())
                return;
            // The check is built and run on the spot, so the test for editing comes first and
            // ComMensagem itself needs no such condition. An unknown or inactive object gets the
            // same message and aborts.
            ComMensagem(a.objeto, a.descObjeto, "NORIX_GER.OBJETO_CUSTO", "DESCRICAO", "CODIGO_OBJETO_CUSTO",
                        [](Form&) { return QStringLiteral("ATIVO = 1"); },
                        "ATENÇÃO! Objeto Custo não encontrado. Por favor verifique.")(f, e);
        };
    }

    // The species of a title: the edit shows the code, the row keeps the species' key.
    static Saida SaidaEspecieTitulo(QString codigo, QString chave, QString descricao)
    {
        // Keeps the shown code, the stored key and the description in step: both of the latter are
        // cleared for an empty or unknown code, and filled from the same row otherwise.
        return [=](Form& f, ui::TDBEdit* e) {
            if (!f.Editando())
                return;
            if (e->Text().trimmed().isEmpty()) {
                Atribui(f, descricao, QVariant());
                Atribui(f, chave, QVariant());
                return;
            }
            Consulta c("SELECT C.SEQUENCIAL_ESPECIE_TITULO, C.DESCRICAO FROM NORIX_FIN.ESPECIE_TITULO C "
                       "WHERE C.CODIGO_ESPECIE = :CODIGO_ESPECIE");
            c.texto("CODIGO_ESPECIE", Valor(f, codigo).toString());
            db::TQuery& q = c.abre();
            // The clearing and the focus come before Abort, because nothing after it runs.
            if (q.IsEmpty()) {
                Aviso("ATENÇÃO! Espécie Título não encontrada. Por favor verifique.");
                Atribui(f, descricao, QVariant());
                Atribui(f, chave, QVariant());
                Foca(e);
                core::Abort();
            }
            Atribui(f, chave, q.FieldByName("SEQUENCIAL_ESPECIE_TITULO")->Value());
            Atribui(f, descricao, q.FieldByName("DESCRICAO")->Value());
        };
    }

    static const QString& SqlEspecieTitulo()
    {
        // Built once and shared by the searches of title species. The code is the first column, as
        // Padrao requires.
        static const QString sql = "SELECT ET.CODIGO_ESPECIE \"Código\", ET.DESCRICAO \"Descrição\" "
                                   "FROM NORIX_FIN.ESPECIE_TITULO ET ORDER BY ET.DESCRICAO";
        return sql;
    }

    static void LigaAdiantamento(Form& f)
    {
        Liga(f, "DBEditEmpresaLocalAdto_OC", "b_empresalocalAdto_OC", "EMPRESA_LOCAL_ADTO_OC",
             Padrao("SELECT E.CODIGO_EMPRESA \"Código\", E.RAZAO_SOCIAL \"Razão Social\" FROM NORIX_FIS.EMPRESA E "
                    "ORDER BY E.CODIGO_EMPRESA"),
             [](Form& f, ui::TDBEdit* e) {
                 if (!f.Editando())
                     return;
                 // The {} for the filter means that any company is accepted, as in the list above.
                 // The check is made and run in one expression, after the test for editing.
                 ComMensagem("EMPRESA_LOCAL_ADTO_OC", "DESC_EMPRESA_LOCAL_ADTO_OC", "NORIX_FIS.EMPRESA", "RAZAO_SOCIAL",
                             "CODIGO_EMPRESA", {}, "ATENÇÃO! Empresa Local não encontrada. Por favor verifique.")(f, e);
             });
        Liga(f, "DBEditEspecieTituloAdto_OC", "b_especietituloAdto_OC", "CODIGO_ESPECIE_ADTO_OC",
             Padrao(SqlEspecieTitulo()),
             SaidaEspecieTitulo("CODIGO_ESPECIE_ADTO_OC", "ESPECIE_TITULO_ADTO_OC", "DESC_ESPECIE_ADTO_OC"));
        Liga(f, "DBEditContaContabilAdto_OC", "b_contacontabilAdto_OC", "CONTA_ADTO_OC", BuscaContaAdto(AdtoOC()),
             SaidaContaAdto(AdtoOC()));
        Liga(f, "DBEditObjetoCustoAdto_OC", "b_objetocustoAdto_OC", "OBJETO_CUSTO_ADTO_OC", BuscaObjetoAdto(AdtoOC()),
             SaidaObjetoAdto(AdtoOC()));
    }

    // Only while the row is being edited or inserted.
    static Saida Editando(Saida s)
    {
        // Wraps a check that has no such test of its own, for example ComMensagem or Quieta. While
        // the row is only viewed, the inner check is not called at all, so it shows no message and
        // makes no change.
        return [s](Form& f, ui::TDBEdit* e) {
            if (f.Editando())
                s(f, e);
        };
    }

    // The agent must exist and its entity be active.
    static Saida Agente(QString campo, QString descricao)
    {
        return [=](Form& f, ui::TDBEdit* e) {
            // An unknown agent leaves by the exception raised inside this call, so the lines below
            // run only for a known agent or an empty edit.
            ComMensagem(campo, descricao, "NORIX_FIN.REPRESENTANTE", "RAZAO_SOCIAL", "CODIGO_REPRESENTANTE", {},
                        "ATENÇÃO! Agente não encontrado. Por favor verifique.")(f, e);
            // Needed although ComMensagem already handled the empty edit: it returned normally
            // after clearing the description, and there is no agent whose entity could be tested.
            if (e->Text().trimmed().isEmpty())
                return;
            // The agent has no active flag read here; the state belongs to its entity, so the
            // entity's key is read first and then tested. By now the name is already written, so
            // an inactive agent is refused with the name shown.
            const QVariant id = U_NORIX::BuscaValorCampo("NORIX_FIN.REPRESENTANTE", "ID_ENTIDADE", "CODIGO_REPRESENTANTE",
                                                         {}, Valor(f, campo).toString());
            if (U_NORIX::EntidadeAtiva(id.toDouble()) == 0) {
                Erro("Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
                core::Abort();
            }
        };
    }

    // Searches of the return tab run only while their field is enabled.
    static Busca SeHabilitado(QString botao, Busca b)
    {
        // The button's state is read at each search and not when the field is bound, since it may
        // change while the form is open. If no control has that name, the search runs. An empty
        // result makes Liga stop without changing the row.
        return [=](Form& f) -> QVariant {
            auto* c = dynamic_cast<ui::TControl*>(f.FindComponent(botao));
            if (c && !c->Enabled())
                return {};
            return b(f);
        };
    }

    static void LigaDevolucao(Form& f)
    {
        const QString especiesCobranca =
            "SELECT C.ID_ESPECIE_COBRANCA \"Código\", C.DESCRICAO \"Descrição\", "
            "DECODE(C.TIPO, 'CO', 'Cobrança', 'CA', 'Carteira', 'CH', 'Cheque-Pré', 'AV', 'À Vista') \"Tipo\" "
            "FROM NORIX_FIN.ESPECIE_COBRANCA C ORDER BY C.DESCRICAO";
        const QString agentes = "SELECT R.CODIGO_REPRESENTANTE \"Código\", E.FANTASIA \"Nome Fantasia\" "
                                "FROM NORIX_FIN.REPRESENTANTE R JOIN NORIX_VEN.V_ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE "
                                "ORDER BY E.FANTASIA";
        const QString empresas = "SELECT E.CODIGO_EMPRESA \"Código\", E.RAZAO_SOCIAL \"Razão Social\" "
                                 "FROM NORIX_FIS.EMPRESA E ORDER BY E.CODIGO_EMPRESA";
        // Adds the test for an enabled button to a search with fixed text. The button's name is
        // passed again because the search itself does not know which button started it.
        const auto busca = [](const char* botao, const QString& sql) { return SeHabilitado(botao, Padrao(sql)); };

        Liga(f, "edtCategoriaSaida", "btnCategoriaSaida", "SEQUENCIAL_CATEGORIA_DEV",
             busca("btnCategoriaSaida",
                   "SELECT CP.SEQUENCIAL_CATEGORIA_PEDIDO \"Código\", CP.DESCRICAO \"Descrição\" "
                   "FROM NORIX_VEN.CATEGORIA_PEDIDO CP WHERE CP.ATIVA = 1 AND CP.OPERACAO = 'D' "
                   "ORDER BY CP.CATEGORIA_DEFAULT DESC"),
             ComMensagem("SEQUENCIAL_CATEGORIA_DEV", "DESCRICAO_CATEGORIA_DEV", "NORIX_VEN.CATEGORIA_PEDIDO", "DESCRICAO",
                         "SEQUENCIAL_CATEGORIA_PEDIDO", {}, "ATENÇÃO! Categoria Saída não encontrada. Por favor verifique."));
        Liga(f, "edtAgente", "btnAgente", "CODIGO_REPRESENTANTE_DEV", busca("btnAgente", agentes),
             Agente("CODIGO_REPRESENTANTE_DEV", "RAZAO_SOCIAL_AGENTE"));
        Liga(f, "edtTabelaPreco", "btnTabelaPreco", "NUMERO_TABELA_DEV",
             busca("btnTabelaPreco", "SELECT T.NUMERO_TABELA \"Número\", T.DESCRICAO \"Descrição\" "
                                     "FROM NORIX_VEN.TABELA_PRECO T WHERE T.CANCELADO <> 1"),
             ComMensagem("NUMERO_TABELA_DEV", "DESC_TABELA_DEV", "NORIX_VEN.TABELA_PRECO", "DESCRICAO", "NUMERO_TABELA", {},
                         "ATENÇÃO! Tabela Preço não encontrado. Por favor verifique."));
        Liga(f, "edtCondicaoPagamento", "btnCondicaoPagamento", "CODIGO_CONDICAO_PAGTO_DEV",
             busca("btnCondicaoPagamento", "SELECT P.CODIGO_CONDICAO_PAGAMENTO \"Código\", P.DESCRICAO \"Descrição\" "
                                           "FROM NORIX_VEN.CONDICAO_PAGAMENTO P ORDER BY P.DESCRICAO"),
             ComMensagem("CODIGO_CONDICAO_PAGTO_DEV", "DESC_CONDICAO_PAGTO_DEV", "NORIX_VEN.CONDICAO_PAGAMENTO",
                         "DESCRICAO", "CODIGO_CONDICAO_PAGAMENTO", {},
                         "ATENÇÃO! Condição Pagamento não encontrado. Por favor verifique."));
        Liga(f, "edtEspecieCobranca", "btnEspecieCobranca", "ID_ESPECIE_COBRANCA_DEV",
             busca("btnEspecieCobranca", especiesCobranca),
             ComMensagem("ID_ESPECIE_COBRANCA_DEV", "DESC_ESPECIE_COBRANCA_DEV", "NORIX_FIN.ESPECIE_COBRANCA", "DESCRICAO",
                         "ID_ESPECIE_COBRANCA", {}, "ATENÇÃO! Espécie Cobrança não encontrado. Por favor verifique."));

        // The abatement's type is searched even while its group is off.
        Liga(f, "edtTipoBaixa", "btnTipoBaixa", "CODIGO_BAIXA_DEVOLUCAO",
             Padrao("SELECT CODIGO_TIPO_BAIXA \"Código\", DESCRICAO \"Descrição\" FROM NORIX_FIN.TIPO_BAIXA"),
             Editando(Quieta("CODIGO_BAIXA_DEVOLUCAO", "TIPO_BAIXA", "NORIX_FIN.TIPO_BAIXA", "DESCRICAO",
                             "CODIGO_TIPO_BAIXA")));

        Liga(f, "edtEmpresaLocal", "btnEmpresaLocal", "CODIGO_EMPRESA_LOCAL_TIT", busca("btnEmpresaLocal", empresas),
             Editando(ComMensagem("CODIGO_EMPRESA_LOCAL_TIT", "EMPRESA_LOCAL_TIT", "NORIX_FIS.EMPRESA", "RAZAO_SOCIAL",
                                  "CODIGO_EMPRESA", {}, "ATENÇÃO! Empresa Local não encontrada. Por favor verifique.")));
        Liga(f, "edtMoeda", "btnMoeda", "CODIGO_INDICE_TIT",
             busca("btnMoeda", "SELECT I.CODIGO_INDICE \"Código\", I.DESCRICAO \"Descrição\" FROM NORIX_FIN.INDICE I "
                               "ORDER BY I.CODIGO_INDICE"),
             Editando(ComMensagem("CODIGO_INDICE_TIT", "DESC_MOEDA_TIT", "NORIX_FIN.INDICE", "DESCRICAO", "CODIGO_INDICE",
                                  {}, "ATENÇÃO! Moeda não encontrada. Por favor verifique.")));
        // The company is that of the connection, read at each click. The exit check below uses the
        // same one; changing it in only one place would make the list and the check disagree.
        const Busca contas = [](Form&) {
            return Pesquisa5(QStringLiteral("SELECT CONTA \"Conta\", CLASSIFICACAO \"Classificação\", DESCRICAO \"Descrição\" "
                                            "FROM NORIX_FIS.CONTA_CONTABIL WHERE ATIVA = 1 AND %1 AND %2 ORDER BY CLASSIFICACAO")
                                 .arg(EmpresaOuFiliais("CODIGO_EMPRESA", U_NORIX::EmpresaAtual().toDouble()),
                                      UltimoNivel.arg("CODIGO_CONTA_CONTABIL")),
                             1, 2, 3);
        };
        Liga(f, "edtContaContabil", "btnContaContabil", "CONTA_CONTABIL_TIT", SeHabilitado("btnContaContabil", contas),
             Editando([](Form& f, ui::TDBEdit* e) {
                 // Keeps three columns in step: the number shown, the internal key and the
                 // description. For an unknown account only the last two are cleared, so the typed
                 // number can be corrected.
                 if (e->Text().trimmed().isEmpty()) {
                     Limpa(f, {"CONTA_CONTABIL_TIT", "CODIGO_CONTA_CONTABIL_TIT", "DESC_CONTA_CONTABIL_TIT"});
                     return;
                 }
                 Consulta c(QStringLiteral("SELECT CODIGO_CONTA_CONTABIL, DESCRICAO FROM NORIX_FIS.CONTA_CONTABIL "
                                           "WHERE CONTA = :CONTA AND ATIVA = 1 AND %1 AND %2")
                                .arg(EmpresaOuFiliais("CODIGO_EMPRESA"), UltimoNivel.arg("CODIGO_CONTA_CONTABIL")));
                 c.empresa(U_NORIX::EmpresaAtual().toDouble()).texto("CONTA", Valor(f, "CONTA_CONTABIL_TIT").toString());
                 db::TQuery& q = c.abre();
                 if (q.IsEmpty()) {
                     Aviso("ATENÇÃO! Conta Contabil não encontrada. Por favor verifique.");
                     Limpa(f, {"CODIGO_CONTA_CONTABIL_TIT", "DESC_CONTA_CONTABIL_TIT"});
                     Foca(e);
                     core::Abort();
                 }
                 Atribui(f, "CODIGO_CONTA_CONTABIL_TIT", q.FieldByName("CODIGO_CONTA_CONTABIL")->Value());
                 Atribui(f, "DESC_CONTA_CONTABIL_TIT", q.FieldByName("DESCRICAO")->Value());
             }));
        Liga(f, "edtEspecieCobrancaTit", "btnEspecieCobrancaTit", "ID_ESPECIE_COBRANCA_TIT",
             busca("btnEspecieCobrancaTit", especiesCobranca),
             Editando(ComMensagem("ID_ESPECIE_COBRANCA_TIT", "DESC_ESPECIE_COBRANCA_TIT", "NORIX_FIN.ESPECIE_COBRANCA",
                                  "DESCRICAO", "ID_ESPECIE_COBRANCA", {},
                                  "ATENÇÃO! Espécie Cobrança não encontrada. Por favor verifique.")));
        Liga(f, "edtEspecieTitulo", "btnEspecieTitulo", "CODIGO_ESPECIE_TITULO_TIT",
             busca("btnEspecieTitulo", SqlEspecieTitulo()),
             SaidaEspecieTitulo("CODIGO_ESPECIE_TITULO_TIT", "SEQUENCIAL_ESPECIE_TITULO_TIT", "DESC_ESPECIE_TITULO_TIT"));
        Liga(f, "edtAgenteTitulo", "btnAgenteTit", "CODIGO_REPRESENTANTE_TIT",
             busca("btnAgenteTit", "SELECT R.CODIGO_REPRESENTANTE \"Código\", R.RAZAO_SOCIAL \"Razão Social\" "
                                   "FROM NORIX_FIN.REPRESENTANTE R JOIN NORIX_VEN.V_ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE "
                                   "ORDER BY E.FANTASIA"),
             Editando(Agente("CODIGO_REPRESENTANTE_TIT", "DESC_REPRESENTANTE_TIT")));
        // F3 in the days opens the agent's search.
        if (auto* dias = f.Find<ui::TDBEdit>(QStringLiteral("edtDiasVencimento")))
            dias->OnKeyDown = ui::ClickOnF3(f.Find<ui::TSpeedButton>(QStringLiteral("btnAgenteTit")));

        Liga(f, "edtEmpresaLocalAdto", "btnEmpresaLocalAdto", "CODIGO_EMPRESA_LOCAL_ADTO",
             busca("btnEmpresaLocalAdto", empresas),
             Editando(ComMensagem("CODIGO_EMPRESA_LOCAL_ADTO", "DESC_EMPRESA_LOCAL_ADTO", "NORIX_FIS.EMPRESA",
                                  "RAZAO_SOCIAL", "CODIGO_EMPRESA", {},
                                  "ATENÇÃO! Empresa Local não encontrada. Por favor verifique.")));
        Liga(f, "edtEspecieTituloAdto", "btnEspecieTituloAdto", "CODIGO_ESPECIE_ADTO",
             busca("btnEspecieTituloAdto", SqlEspecieTitulo()),
             SaidaEspecieTitulo("CODIGO_ESPECIE_ADTO", "SEQUENCIAL_ESPECIE_TITULO_ADTO", "DESC_ESPECIE_ADTO"));
        // Only types with TIPO 'N' are listed, and the check repeats that condition, so a code of
        // another type typed by hand is refused as not found.
        Liga(f, "edtTipoBaixaAdto", "btnTipoBaixaAdto", "CODIGO_TIPO_BAIXA_ADTO",
             busca("btnTipoBaixaAdto", "SELECT T.CODIGO_TIPO_BAIXA \"Código\", T.DESCRICAO \"Descrição\" "
                                       "FROM NORIX_FIN.TIPO_BAIXA T WHERE T.TIPO = 'N' ORDER BY T.CODIGO_TIPO_BAIXA"),
             Editando(ComMensagem("CODIGO_TIPO_BAIXA_ADTO", "DESC_TIPO_BAIXA_ADTO", "NORIX_FIN.TIPO_BAIXA", "DESCRICAO",
                                  "CODIGO_TIPO_BAIXA", [](Form&) { return QStringLiteral("TIPO = 'N'"); },
                                  "ATENÇÃO! Tipo Baixa não encontrada. Por favor verifique.")));
        // This call and the next must come before the loop below: Liga installs the F3 handler
        // that the loop then removes.
        Liga(f, "edtContaContabilAdto", "btnContaContabilAdto", "CONTA_CONTABIL_ADTO",
             SeHabilitado("btnContaContabilAdto", BuscaContaAdto(AdtoDevolucao())), SaidaContaAdto(AdtoDevolucao()));
        Liga(f, "edtObjetoCustoAdto", "btnObjetoCustoAdto", "CODIGO_OBJETO_CUSTO_ADTO", BuscaObjetoAdto(AdtoDevolucao()),
             SaidaObjetoAdto(AdtoDevolucao()));
        // Neither the advance's account nor its cost object answers F3.
        for (const char* nome : {"edtContaContabilAdto", "edtObjetoCustoAdto"})
            if (auto* e = f.Find<ui::TDBEdit>(QLatin1String(nome)))
                e->OnKeyDown = nullptr;

        // The condition on TIPO_MODIFICACAO stands in both the search and the check, so that
        // typing a code gives no more choice than the list does.
        Liga(f, "edtOcorrencia", "btnOcorrencia", "ID_OCORRENCIA_DEVOLUCAO",
             busca("btnOcorrencia", "SELECT OP.ID_OCORRENCIA_PAGAR \"Código\", OP.DESCRICAO \"Descrição\" "
                                    "FROM NORIX_FIN.OCORRENCIA_PAGAR OP WHERE OP.TIPO_MODIFICACAO = 'A' "
                                    "ORDER BY OP.DESCRICAO"),
             Editando(ComMensagem("ID_OCORRENCIA_DEVOLUCAO", "DESCRICAO_OCORRENCIA_DEVOLUCAO", "NORIX_FIN.OCORRENCIA_PAGAR",
                                  "DESCRICAO", "ID_OCORRENCIA_PAGAR",
                                  [](Form&) { return QStringLiteral("TIPO_MODIFICACAO = 'A'"); },
                                  "ATENÇÃO! Ocorrência não encontrada. Por favor verifique.")));
    }

    // The twelve auto texts: searched among the texts of notification process 2, checked on exit
    // with their name shown in the label beside the edit.
    static void LigaAutoTextos(Form& f)
    {
        // One row per text. These fields are not bound through Liga because the name goes into a
        // label and not into a column, and because two kinds of field behave differently from the
        // rest.
        struct Papel {
            const char* edit;
            const char* botao;
            // The label that shows the text's name. It has to be filled and emptied by hand, since
            // no column of the row holds the name.
            const char* texto;
            const char* campo;
            bool rejeicao;   // searched only when its edit can take the focus
            bool web;        // an unknown text is told, not refused
        };
        const Papel papeis[] = {
            {"edtAutoTextoCotacao", "btnAutoTextoCotacao", "txtAutoTextoCotacao", "ID_AUTO_TEXTO_COTACAO", false, false},
            {"edtAutoTextoOrdemCompra", "btnAutoTextoOrdemCompra", "txtAutoTextoOrdemCompra", "ID_AUTO_TEXTO_ORDEM_COMPRA",
             false, false},
            {"edtAutoTextoProcessoWEB", "btnAutoTextoProcessoWEB", "txtAutoTextoProcessoWEB", "ID_AUTO_TEXTO_PROCESSO_WEB",
             false, true},
            {"edtAutoTextoFollowUP", "btnAutoTextoOrdemFollowUP", "txtAutoTextoOrdemFollowUP", "ID_AUTO_TEXTO_FOLLOW_UP",
             false, false},
            {"DBEditautoenviarnot", "SpeedButtonautotextoenvnot", "DBTextenvinotif", "ID_AUTO_TEXTO_PRAZO_ENTREGA", false,
             false},
            {"DBEAutoTextoMonitorar", "btnAutoTextoMonitorar", "DBTAutoTextoMonitorar", "ID_AUTO_TEXTO_MONITORAR", false,
             false},
            {"DBEditliaprovada", "SpeedButtonbtntextoAprovada", "DBTextdescaprovada", "ID_AUTO_TEXTO_SOL_APROVADA", false,
             false},
            {"edtSCompraR", "btnSCompraR", "txtSCompraR", "ID_AUTO_TEXTO_SOL_REPROVADA", true, false},
            {"DBEditocaprovada", "SpeedButtonautotextoocliberada", "DBTextdescprocaprovada", "ID_AUTO_TEXTO_PROC_LIBERADO",
             false, false},
            {"dbdtocaprovada", "SpeedButtonautotextonefec", "DBTexdescautotextonefec", "ID_AUTOTEXTO_COMPRAAPROVADA", false,
             false},
            {"edtOCompraR", "btnOCompraR", "txtOCompraR", "ID_AUTOTEXTO_COMPRAREPROVADA", true, false},
            {"DBEditnot", "SpeedButtonautotextsoliAprov", "DBTextdescfuncauto", "ID_AUTO_TEXTO_NOTA_FECHADA", false, false},
        };
        for (const Papel& p : papeis) {
            auto* e = f.Find<ui::TDBEdit>(QLatin1String(p.edit));
            auto* b = f.Find<ui::TSpeedButton>(QLatin1String(p.botao));
            auto* t = f.Find<ui::TCustomLabel>(QLatin1String(p.texto));
            // A text whose edit, button or label is not found is skipped as a whole; the loop goes
            // on with the others.
            if (!e || !b || !t)
                continue;
            // Copied out of the table because papeis ends with this function while the handlers
            // stay bound to the controls.
            const QString campo = QLatin1String(p.campo);
            const bool web = p.web, rejeicao = p.rejeicao;
            e->OnExit = [&f, e, t, campo, web](core::TObject*) {
                if (e->Text().trimmed().isEmpty()) {
                    t->SetCaption(QString());
                    return;
                }
                // The lookup asks for the same notification process as the search, so an existing
                // text that belongs to another process is reported as not found.
                const QVariant nome = U_NORIX::BuscaValorCampo("NORIX.AUTO_TEXTO", "NOME", "ID_AUTO_TEXTO",
                                                               "ID_PROCESSO_NOTIFICACAO = 2", Valor(f, campo).toString());
                if (!nome.isNull() && nome.isValid()) {
                    t->SetCaption(nome.toString());
                    return;
                }
                // The caption is emptied before the warning, so the name of the previous text is
                // not left beside a code that does not exist.
                t->SetCaption(QString());
                Aviso("ATENÇÃO! Auto Texto não localizado. Por favor verifique.");
                // For the web text the warning is enough: the exit goes through and the unknown
                // code stays in the row. For the others the focus returns to the edit and the exit
                // is aborted.
                if (web)
                    return;
                Foca(e);
                core::Abort();
            };
            // The two rejection texts are searched by the button only; setting the handler to null
            // removes any F3 handler already on the edit.
            if (!rejeicao)
                e->OnKeyDown = ui::ClickOnF3(b);
            else
                e->OnKeyDown = nullptr;
            b->OnClick = [&f, e, b, campo, rejeicao](core::TObject*) {
                // A rejection text needs an edit that can take the focus. For the others it is
                // enough that the button or the edit is enabled, so with the edit disabled and the
                // button enabled the search still opens.
                if (rejeicao ? !e->CanFocus() : !(b->Enabled() || e->Enabled()))
                    return;
                Foca(e);
                const QVariant escolhido =
                    Pesquisa5("SELECT /*PRG #4773*/ ATXT.ID_AUTO_TEXTO \"Código\", ATXT.NOME \"Descrição\", "
                              "ATXT.ASSUNTO \"Assunto\" FROM NORIX.AUTO_TEXTO ATXT "
                              "WHERE ATXT.ID_PROCESSO_NOTIFICACAO = 2 ORDER BY ATXT.ID_AUTO_TEXTO",
                              1, 2, 3);
                if (!escolhido.isValid() || escolhido.isNull())
                    return;
                Atribui(f, campo, escolhido);
                // Runs the check through the handler bound to the edit, so the label is filled
                // without waiting for the focus to leave. The sender passed is not used by that
                // handler.
                e->OnExit(b);
            };
        }
    }
};

namespace {

// An edit follows its switch in colour as well; the other controls only in state.
void Segue(std::initializer_list<ui::TControl*> controles, bool ligado, ui::TColor ligadoCor)
{
    // The colour is changed only for data edits, which the cast recognises; buttons, texts and
    // groups keep theirs. ligadoCor applies only when switching on, as the disabled colour is
    // fixed.
    for (ui::TControl* c : controles) {
        c->SetEnabled(ligado);
        if (dynamic_cast<ui::TDBEdit*>(c))
            c->SetColor(ligado ? ligadoCor : ui::clBtnFace);
    }
}

} // namespace

void TF_Parametros_Materiais_Detalhe::RdG_RessarcimentoAutomaticoClick(core::TObject* Sender)
{
    // Only "N" means off; any other value of the group switches the reimbursement on.
    const bool ligado = RdG_RessarcimentoAutomatico->Value() != QLatin1String("N");
    HabilitaRessarcimento(ligado);
    // The colours are set after HabilitaRessarcimento and follow the state each edit then has, not
    // the switch, so an edit that is still disabled is shown as such.
    for (ui::TDBEdit* e : {Edt_CodigoEmpresaLocal, Edt_SequencialEspecieTitulo, Edt_CodigoContaContabil,
                           Edt_IdEspecieCobranca, Edt_Moeda, Edt_PrefixoDocumento, Edt_CodigoBanco,
                           Edt_SequencialContaCorrente})
        e->SetColor(e->Enabled() ? ui::clWhite : ui::clBtnFace);
    // Defaults only for a row being edited: a row shown for viewing is never changed.
    if (!ligado || !Editando())
        return;
    using B = TBuscasParametrosMateriais;
    // A default fills only what is missing: a prefix already typed is kept.
    if (MainTable->FieldByName(QStringLiteral("PREFIXO_DOCUMENTO"))->AsString().isEmpty())
        B::Atribui(*this, QStringLiteral("PREFIXO_DOCUMENTO"), QStringLiteral("RESSARCIMENTO / "));
    // A null number of days reads as 0 and becomes 20, and so does a 0 already in the row, while
    // 30 is kept.
    if (MainTable->FieldByName(QStringLiteral("DIAS_VENCIMENTO"))->AsInteger() == 0)
        B::Atribui(*this, QStringLiteral("DIAS_VENCIMENTO"), 20);
    // Unlike the two defaults above, this one has no test: each time the handler runs with the
    // reimbursement on and the row being edited, the column is set to 1.
    B::Atribui(*this, QStringLiteral("VENCIMENTO_PROXIMO_MES"), 1);
}

void TF_Parametros_Materiais_Detalhe::Ckb_GerarTituloPagarDifalClick(core::TObject* Sender)
{
    const bool ligado = Ckb_GerarTituloPagarDifal->Checked();
    // The supplier's edit is switched first and alone, because the state it ends up with decides
    // for the remaining controls.
    Segue({Edt_CodigoFornecedorDifal}, ligado, ui::clWindow);
    const bool segue = Edt_CodigoFornecedorDifal->Enabled();
    Segue({SpB_FornecedorDifal, Txt_RazaoSocialFornecedorDifal, Edt_ContaContabilDifal, SpB_ContaContabilDifal,
           Txt_DescContaContabilDifal, RdG_BuscaTipoImpostoDifal},
          segue, ui::clWindow);
    // The cost object follows the switch only when the first option is selected. With another
    // option its controls are hidden by RdG_BuscaTipoImpostoDifalClick, and their enabled state is
    // left alone here.
    if (RdG_BuscaTipoImpostoDifal->ItemIndex() == 0)
        Segue({Edt_CodigoObjetoCustoDifal, SpB_ObjetoCustoDifal, Txt_DescricaoObjetoCustoDifal}, segue, ui::clWindow);
    Segue({Edt_PrefixoDocumentoDifal, SpEdt_DiaVencimentoDifal, RdG_FatorGeradorVencimento,
           CkB_VencimentoProximoMesDifal, CkB_AntecipaVencimentoDifal},
          segue, ui::clWindow);
}

void TF_Parametros_Materiais_Detalhe::RdG_BuscaTipoImpostoDifalClick(core::TObject* Sender)
{
    // The cost object comes from the parameters only when the tax is read from the invoice.
    const bool notaEntrada = RdG_BuscaTipoImpostoDifal->ItemIndex() == 0;
    // Only the visibility changes; the code stored in the row is not cleared when the controls are
    // hidden.
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{Edt_CodigoObjetoCustoDifal, SpB_ObjetoCustoDifal,
                                                                Txt_DescricaoObjetoCustoDifal})
        c->SetVisible(notaEntrada);
}

void TF_Parametros_Materiais_Detalhe::RegraObjetoCustoAdiantamento(const QVariant& conta)
{
    // Gives the form's other code access to the rule for the purchase order's advance, which is
    // the default record of RegraObjetoCustoAdto. It may put the row into edit mode.
    TBuscasParametrosMateriais::RegraObjetoCustoAdto(*this, conta);
}

void TF_Parametros_Materiais_Detalhe::LigaBuscas()
{
    // Run this after the form's controls exist. The groups are bound directly through their
    // members, while Liga finds edits and buttons by name and silently skips those it does not
    // find. The handlers assigned here replace any that the controls had before.
    RdG_RessarcimentoAutomatico->OnClick = ui::Method(this, &Form::RdG_RessarcimentoAutomaticoClick);
    Ckb_GerarTituloPagarDifal->OnClick = ui::Method(this, &Form::Ckb_GerarTituloPagarDifalClick);
    RdG_BuscaTipoImpostoDifal->OnClick = ui::Method(this, &Form::RdG_BuscaTipoImpostoDifalClick);
    TBuscasParametrosMateriais::LigaGeral(*this);
    TBuscasParametrosMateriais::LigaMovimentacao(*this);
    TBuscasParametrosMateriais::LigaAlmoxarifadosESetores(*this);
    TBuscasParametrosMateriais::LigaRessarcimento(*this);
    TBuscasParametrosMateriais::LigaDifal(*this);
    TBuscasParametrosMateriais::LigaAdiantamento(*this);
    TBuscasParametrosMateriais::LigaDevolucao(*this);
    TBuscasParametrosMateriais::LigaAutoTextos(*this);
}
