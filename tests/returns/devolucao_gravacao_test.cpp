// A new purchase return: its number, the financial settings it needs, and the checks of its save.
#include "tests/returns/returns_fixture.h"

using namespace returnstest;

namespace {

// novo() clicks the list's button and hands the modal editor and the list's Q_Devolucao to the
// test, which fills the row with preenche() and saves it with B_Grava or leaves it. What was saved
// is read back through SQL, so those checks rest on the table and not on the form.
class Gravacao : public DevolucaoTest {
protected:
    // Clicks "Novo" and acts in the record editor; the editor is closed without saving afterwards
    // unless `age` saved and closed it.
    void novo(const std::function<void(TF_Devolucao_Nota_Entrada_Detalhe&, db::TQuery&)>& age)
    {
        // Registered before the click, because the editor runs modally inside it and this handler
        // closes it. When the list refuses the new return no editor opens, `age` does not run and
        // editorAberto keeps its count.
        user.onModal("TF_Devolucao_Nota_Entrada_Detalhe", [this, age](ui::TForm& f) {
            auto& d = static_cast<TF_Devolucao_Nota_Entrada_Detalhe&>(f);
            ++editorAberto;
            age(d, *lista->Q_Devolucao);
            // After a successful save the dataset has left insert and edit state, so this drops
            // only a row still pending. Tests call novo() several times on one list, and a pending
            // row would leak into the next call.
            if (lista->Q_Devolucao->State() == db::dsInsert || lista->Q_Devolucao->State() == db::dsEdit)
                lista->Q_Devolucao->Cancel();
            return ui::mrCancel;
        });
        gui::click(*lista->B_Novo);
    }
    // Values that pass the checks of the save; the cases then spoil or clear single fields. The
    // issue date and the financial choice are not touched here.
    static void preenche(db::TQuery& q)
    {
        q.FieldByName("CODIGO_FORNECEDOR")->SetValue(500);
        q.FieldByName("RAZAO_SOCIAL_FORNECEDOR")->SetValue(QStringLiteral("Metalúrgica Rita"));
        q.FieldByName("CODIGO_MOTIVO_DEVOLUCAO_COMPRA")->SetValue(1);
        q.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO")->SetValue(40);
        q.FieldByName("CODIGO_OBJETO_CUSTO")->SetValue(1);
    }
    int salvas() { return value("SELECT COUNT(*) FROM NORIX_MAT.NOTA_DEVOLUCAO").toInt(); }
    // Raised inside the modal handlers, so an unchanged count after a click proves that the return
    // was refused before the editor opened.
    int editorAberto = 0;
};

TEST_F(Gravacao, NumberOfANewReturn)
{
    struct Caso {
        const char* nome;
        int utilizaNfe;
        int controlada;   // CONTROLA_NUMERACAO_NOTA: the company's series and species
        int pais;         // the company's country code
        QVariant maiorSaida, maiorEntradaDevolucao;
        QVariant numero;  // none: the number is left for the user
    };
    // The number is one above the highest of both invoice kinds: 1100 outgoing and 1200 incoming
    // give 1201. At the six-digit edge 999998 gives 999999, and 999999 gives 1000000 with free
    // numbering but 1000001 with the controlled series.
    const Caso casos[] = {
        {"first invoice", 0, 0, 55, {}, {}, 1},
        {"999999 stays", 0, 0, 55, 999998, {}, 999999},
        {"free numbering takes 1000000", 0, 0, 55, 999999, {}, 1000000},
        {"the series skips 1000000", 0, 1, 55, 999999, {}, 1000001},
        {"free numbering outside country 55 takes 1000000 too", 0, 0, 600, 999999, {}, 1000000},
        {"controlled numbering outside country 55 is left to the user", 0, 1, 600, 999999, {}, {}},
        {"an incoming return invoice counts", 0, 0, 55, 1100, 1200, 1201},
        {"NF-e companies ask the server", 1, 0, 55, 1530, {}, 1531},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Without emptying both tables the 999999 of one case would outrank the 1100 and 1200 of a
        // later one, and the fixed key 1 would be inserted twice.
        exec("DELETE FROM NORIX_MAT.NOTA_SAIDA");
        exec("DELETE FROM NORIX_MAT.NOTA_ENTRADA");
        exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_NFE = :1, CONTROLA_NUMERACAO_NOTA = :2 WHERE CODIGO_EMPRESA = 1",
             {c.utilizaNfe, c.controlada});
        exec("UPDATE NORIX_FIS.PAIS SET CODIGO_PAIS = :1 WHERE ID_PAIS = 1", {c.pais});
        if (c.maiorSaida.isValid())
            exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, ESPECIE, SERIE, "
                 "SITUACAO) VALUES (1, 1, :1, 'NF', '1', 'I')", {c.maiorSaida});
        if (c.maiorEntradaDevolucao.isValid())
            exec("INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, ORIGEM) "
                 "VALUES (1, 1, :1, 'D')", {c.maiorEntradaDevolucao});
        session().commit();
        abreLista();
        // -1 is neither null nor an expected number, so a case whose editor never opened fails
        // instead of passing as "left for the user".
        QVariant numero = -1;
        novo([&](TF_Devolucao_Nota_Entrada_Detalhe&, db::TQuery& q) {
            numero = q.FieldByName("NUMERO_NOTA_SAIDA")->Value();
            EXPECT_EQ(q.FieldByName("SERIE")->AsString(), "1");
            EXPECT_EQ(q.FieldByName("TIPO_DEVOLUCAO")->AsString(), "S");
            EXPECT_EQ(q.FieldByName("CODIGO_EMPRESA")->AsInteger(), 1);
            EXPECT_EQ(q.FieldByName("DEVOLUCAO_FINANCEIRA_DEFAULT")->AsString(), "SD");
        });
        // A number left for the user must be null, not 0.
        if (c.numero.isValid())
            EXPECT_EQ(numero.toDouble(), c.numero.toDouble());
        else
            EXPECT_TRUE(numero.isNull()) << numero.toString().toStdString();
    }
}

TEST_F(Gravacao, EachSaveCheckShowsItsMessageAndKeepsTheRowUnsaved)
{
    // Category 41 is active but no return ('V'), 42 is a return ('D') but inactive, so each breaks
    // just one of the two category checks.
    exec("INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ATIVA, OPERACAO) "
         "VALUES (41, 'Venda', 1, 'V')");
    exec("INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ATIVA, OPERACAO) "
         "VALUES (42, 'Devolução antiga', 0, 'D')");
    session().commit();
    struct Caso {
        const char* nome;
        std::function<void(db::TQuery&)> muda;
        const char* mensagem;
        const char* titulo;
    };
    const Caso casos[] = {
        {"supplier unknown", [](db::TQuery& q) { q.FieldByName("CODIGO_FORNECEDOR")->SetValue(999); },
         "Fornecedor inexistente ou inativo!", nullptr},
        {"no reason", [](db::TQuery& q) { q.FieldByName("CODIGO_MOTIVO_DEVOLUCAO_COMPRA")->Clear(); },
         "É necessário informar o motivo. Verifique por favor!", nullptr},
        {"inactive category", [](db::TQuery& q) { q.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO")->SetValue(42); },
         "Atenção! Esta categoria está desativada!", nullptr},
        {"not a return category", [](db::TQuery& q) { q.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO")->SetValue(41); },
         "A categoria informada não é uma categoria de devolução!", "Devolução Nota Entrada"},
        {"no financial choice from 2018 on", [](db::TQuery& q) { q.FieldByName("DEVOLUCAO_FINANCEIRA_DEFAULT")->Clear(); },
         "Atenção! É obrigatório informar o campo Financeiro. Por favor verifique!", "Devolução Nota Entrada"},
    };
    abreLista();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Queued first, since the message appears inside the click on B_Grava further down.
        auto& e = user.expectMessage(QString::fromUtf8(c.mensagem));
        if (c.titulo)
            e.withCaption(QString::fromUtf8(c.titulo));
        novo([&](TF_Devolucao_Nota_Entrada_Detalhe& d, db::TQuery& q) {
            preenche(q);
            // Runs after preenche(), whose valid values would otherwise overwrite the fault, such
            // as supplier 500 over 999.
            c.muda(q);
            gui::click(*d.B_Grava);
            EXPECT_EQ(d.ModalResult(), ui::mrNone);   // the editor stays open on the row
            EXPECT_EQ(q.State(), db::dsInsert);
        });
        EXPECT_EQ(salvas(), 0);
        EXPECT_EQ(user.pendingExpectations(), 0);
    }
}

TEST_F(Gravacao, ASavedReturnReachesTheTableAndFixesItsSupplier)
{
    abreLista();
    const struct {
        const char* nome;
        bool antiga;
    } casos[] = {{"today, with its financial choice", false}, {"before 2018 the financial choice may be empty", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM NORIX_MAT.NOTA_DEVOLUCAO");
        exec("DELETE FROM NORIX_MAT.NOTA_SAIDA");   // the save generates the return's invoice
        session().commit();
        novo([&](TF_Devolucao_Nota_Entrada_Detalhe& d, db::TQuery& q) {
            preenche(q);
            // 31 December 2017 is the last day before the choice becomes mandatory; the same empty
            // field with the date untouched is refused in the test above.
            if (c.antiga) {
                q.FieldByName("DEVOLUCAO_FINANCEIRA_DEFAULT")->Clear();
                q.FieldByName("DATA_EMISSAO")->SetAsDateTime(core::TDateTime::fromDate(2017, 12, 31));
            }
            gui::click(*d.B_Grava);
            EXPECT_NE(d.ModalResult(), ui::mrNone);   // saved and closing
            EXPECT_TRUE(d.DBEdit1->ReadOnly());
            EXPECT_FALSE(d.b_fornecedor->Enabled());
        });
        const auto linhas = support::rowsOf(session(), "SELECT CODIGO_FORNECEDOR, NUMERO_NOTA_SAIDA, "
                                                       "CODIGO_MOTIVO_DEVOLUCAO_COMPRA, TIPO_FRETE FROM NORIX_MAT.NOTA_DEVOLUCAO");
        ASSERT_EQ(linhas.size(), 1);
        EXPECT_EQ(linhas[0][0].toInt(), 500);
        // 1 in both cases, as both tables were emptied; an invoice left by the first save would
        // push the second return to 2.
        EXPECT_EQ(linhas[0][1].toInt(), 1);
        // The test does not set the freight type, so this value comes from the program.
        EXPECT_EQ(linhas[0][3].toString(), "C");
        EXPECT_TRUE(erros.isEmpty()) << erros.join("\n").toStdString();
    }
}

TEST_F(Gravacao, FinancialSettingsOfTheCompanyTheReturnBelongsTo)
{
    // Company 1 (the connection's) has settings; company 2 has none that allow a return.
    exec("UPDATE NORIX_MAT.PARAMETRO_MATERIAIS SET ABATIMENTO_TITULO_DEVOLUCAO = 0 WHERE CODIGO_EMPRESA = 2");
    // One return for each company, so that the change further down can be refused for return 2 and
    // allowed for return 1.
    devolucao(1, 1, "D");
    devolucao(2, 2, "D");
    session().commit();
    const QString recusa = "Não existe configuração para Devolução financeira nos Parâmetros Materiais, aba Devolução. "
                           "Verifique para poder continuar!";
    auto& l = abreLista();

    // With company 2 selected the new return would belong to it, and the refusal comes before the
    // editor opens.
    l.CmbEmpresa->SetKeyValue(2);
    user.expectMessage(recusa).withType(ui::mtError);
    novo([](auto&, auto&) {});
    EXPECT_EQ(editorAberto, 0);

    // "<Todas>": the new row goes to the connection's company, whose settings allow it.
    l.CmbEmpresa->SetKeyValue(0);
    novo([&](TF_Devolucao_Nota_Entrada_Detalhe&, db::TQuery& q) {
        EXPECT_EQ(q.FieldByName("CODIGO_EMPRESA")->AsInteger(), 1);
    });
    EXPECT_EQ(editorAberto, 1);
    EXPECT_EQ(l.CmbEmpresa->KeyValue().toInt(), 0);

    // A change checks the return's own company, and "<Todas>" comes back.
    gui::click(*l.b_executa);
    // Changes do not go through novo(), so they need a handler of their own; it closes the editor
    // without touching the row.
    user.onModal("TF_Devolucao_Nota_Entrada_Detalhe", [&](ui::TForm&) { ++editorAberto; return ui::mrCancel; });
    posiciona(2);
    user.expectMessage(recusa);
    gui::click(*l.B_Altera);
    EXPECT_EQ(editorAberto, 1);
    EXPECT_EQ(l.CmbEmpresa->KeyValue().toInt(), 0);
    posiciona(1);
    gui::click(*l.B_Altera);
    EXPECT_EQ(editorAberto, 2);
    EXPECT_EQ(l.CmbEmpresa->KeyValue().toInt(), 0);

    // Without settings for the connection's company, "<Todas>" refuses a new return too.
    exec("UPDATE NORIX_MAT.PARAMETRO_MATERIAIS SET ABATIMENTO_TITULO_DEVOLUCAO = 0 WHERE CODIGO_EMPRESA = 1");
    session().commit();
    user.expectMessage(recusa);
    novo([](auto&, auto&) {});
    EXPECT_EQ(editorAberto, 2);
}

} // namespace
