// The invoice record's rules through the detail window's save: the defaults of a new invoice, the
// checks of a save with their messages, what a save writes besides the invoice, and the delete.
// Every outcome is read back from the database.
#include "tests/invoices/nota_avulsa_fixture.h"

using namespace notatest;

namespace {

using Muda = std::function<void(TF_Nota_Avulsa_Detalhe&)>;

// Fixture for the rules applied when the invoice is saved. A test stores an invoice with nota,
// changes it in the window through grava, and then reads the columns back, with the mark written
// by marca telling a stored save from a refused one.
class Registro : public NotaAvulsaTest {
protected:
    // Opens the invoice, lets `muda` change it and presses Grava; the window closes when the
    // save passes, and is left with Sair (answering No to the pending changes) when it does not.
    void grava(int sequencial, const Muda& muda)
    {
        // Here muda is the parameter, which hides the static function of the same name declared
        // below.
        abre(sequencial, [&](TF_Nota_Avulsa_Detalhe& d) {
            muda(d);
            gui::click(*d.B_Grava);
            // A window still open means that the save was refused. Unlike the refusal itself, the
            // question about pending changes is the same in those cases, so it is expected here
            // and the tests need not register it. It must be registered before Sair is pressed,
            // because the click raises it.
            if (!d.ModalEnded()) {
                user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
                gui::click(*d.B_Sair);
            }
        });
    }
    // Sets the field in the dataset directly instead of typing in an edit. No edit is left, so the
    // value reaches the save without passing an exit check first, and the refusal seen is the
    // save's own. An empty QVariant, written {} in the tables, clears the field.
    static void muda(TF_Nota_Avulsa_Detalhe& d, const char* campo, const QVariant& valor)
    {
        d.MainTable->FieldByName(QLatin1String(campo))->SetValue(valor);
    }
    // Marks the invoice, so that a save that passes can be told from one refused.
    static void marca(TF_Nota_Avulsa_Detalhe& d) { muda(d, "OBSERVACOES_CORPO", QStringLiteral("gravada")); }
    // Reads the mark from the database, not from the window, so a value that was set on screen but
    // never stored counts as not saved.
    bool gravou(int sequencial) { return coluna(sequencial, "OBSERVACOES_CORPO").toString() == "gravada"; }
};

// Each check refuses with its message, in a box of its kind, and nothing of the invoice is written.
TEST_F(Registro, EachSaveCheckRefusesWithItsMessage)
{
    // Shared by the two cases just outside the permitted range, 919 and 970. The limits
    // themselves, 920 and 969, are accepted in ASaveWritesWhatTheRulesDerive.
    const QString rural = QStringLiteral("Série de NF-e Produtor Rural fora do invervalo permitido (920 a 969)! Por "
                                         "favor, verifique configuração nos Parametros Comerciais, aba Faturamento!");
    // One refusal. What preparo stores is there when the window opens, while muda acts on the open
    // window. A case whose fault is already in the stored invoice, such as category 12 without its
    // referenced note, leaves muda empty.
    struct Caso {
        const char* nome;
        QString preparo;           // columns of the stored invoice, before it opens
        Muda muda;
        QString mensagem;
        ui::TMsgDlgType tipo;
    } casos[] = {
        {"issue date", {}, [](auto& d) { muda(d, "DATA_EMISSAO", {}); },
         "É necessário informar a Data de Emissão da Nota! Por favor, verifique!", ui::mtError},
        {"exit date", {}, [](auto& d) { muda(d, "DATA_SAIDA", {}); },
         "É necessário informar a Data de Saída da Nota! Por favor, verifique!", ui::mtError},
        {"products total", {}, [](auto& d) { muda(d, "TOTAL_PRODUTOS", {}); },
         "É necessário informar o Total dos Produtos! Por favor, verifique!", ui::mtError},
        {"currency", {}, [](auto& d) { muda(d, "CODIGO_INDICE", {}); },
         "É necessário informar a Moeda! Por favor, verifique!", ui::mtError},
        {"rural series 919", "SEQUENCIAL_CATEGORIA_PEDIDO = 20", [](auto& d) { muda(d, "SERIE", QStringLiteral("919")); },
         rural, ui::mtError},
        {"rural series 970", "SEQUENCIAL_CATEGORIA_PEDIDO = 20", [](auto& d) { muda(d, "SERIE", QStringLiteral("970")); },
         rural, ui::mtError},
        {"inactive category", {}, [](auto& d) { muda(d, "SEQUENCIAL_CATEGORIA_PEDIDO", Inativa); },
         "Atenção! Esta categoria está desativada!", ui::mtError},
        {"referenced note", "SEQUENCIAL_CATEGORIA_PEDIDO = 12", [](auto&) {}, "Nota Referencia deve ser informada.",
         ui::mtInformation},
        {"coupon terminal", "SEQUENCIAL_CATEGORIA_PEDIDO = 13", [](auto&) {},
         "ATENÇÃO: É necessário informar o Equipamento ECF. Por favor verifique!", ui::mtInformation},
        {"coupon date", "SEQUENCIAL_CATEGORIA_PEDIDO = 13, SEQUENCIAL_PDV = 1, NUMERO_CUPOM_FISCAL = 77",
         [](auto&) {}, "ATENÇÃO: É necessário informar a Data de Emissão do Cupom Fiscal. Por favor verifique!",
         ui::mtInformation},
        {"coupon date that is no date", "SEQUENCIAL_CATEGORIA_PEDIDO = 13, SEQUENCIAL_PDV = 1, NUMERO_CUPOM_FISCAL = 77",
         [](auto& d) { d.cxDBDateEdit1->SetText(QStringLiteral("15122026")); },
         "ATENÇÃO: É necessário informar a Data de Emissão do Cupom Fiscal. Por favor verifique!", ui::mtInformation},
        {"order", {}, [](auto& d) { muda(d, "NUMERO_PEDIDO", QStringLiteral("999")); }, "Pedido inexistente!", ui::mtError},
        {"category without stand-alone invoices", {}, [](auto& d) { muda(d, "SEQUENCIAL_CATEGORIA_PEDIDO", SemNotaAvulsa); },
         "Categoria informada não permite fazer nota avulsa.", ui::mtError},
        {"category of another company", {}, [](auto& d) { muda(d, "SEQUENCIAL_CATEGORIA_PEDIDO", SoEmpresa2); },
         "Categoria não encontrada ou não permitida para a Empresa da Nota!", ui::mtError},
        {"no category", {}, [](auto& d) { muda(d, "SEQUENCIAL_CATEGORIA_PEDIDO", {}); },
         "Categoria não encontrada ou não permitida para a Empresa da Nota!", ui::mtError},
        {"export without port", "SEQUENCIAL_CATEGORIA_PEDIDO = 14", [](auto&) {},
         "Categoria informada define que se trata de uma nota de Exportação, portanto é obrigatório informar o Porto "
         "Embarque da aba transportes! Por favor verifique!",
         ui::mtError},
        {"inactive customer", "SEQUENCIAL_CATEGORIA_PEDIDO = 11, CODIGO_CLIENTE = 101", [](auto&) {},
         "Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ", ui::mtError},
        {"inactive carrier", "SEQUENCIAL_TRANSPORTADORA = 2", [](auto&) {},
         "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! ",
         ui::mtError},
        {"number of another invoice", "NOTA_SAIDA = 1001", [](auto& d) { muda(d, "SERIE", QStringLiteral("2")); },
         "O número 1001 da espécie NF e série 2 já foi utilizado em outra nota da empresa! Por favor, verifique!",
         ui::mtError},
    };
    // Terminal 1 exists for the two coupon date cases. They also store coupon number 77, so that
    // the terminal and the number are present and the date is what is left to refuse.
    exec("INSERT INTO NORIX_FIN.PDV (SEQUENCIAL_PDV, CODIGO_PDV, CODIGO_EMPRESA, NOME) VALUES (1, 5, 1, 'Caixa 5')");
    // The rival invoice for the last case. Its species is stored as 'nf' while the message names
    // NF, so the comparison has to ignore case. The tested invoice is stored with number 1001 and
    // meets this one when its series becomes 2.
    exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, ESPECIE, SERIE, ORIGEM) "
         "VALUES (3001, 1, 1001, 'nf', '2', 'M')");
    // A fresh invoice for each case keeps one refusal from affecting the next. The 19 cases use
    // keys 2001 to 2019, below the rival's 3001.
    int sequencial = 2001;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        nota(sequencial, c.preparo);
        // This box is recognised by its caption instead of its type. The branch is chosen by the
        // case's name, so renaming the case in the table would send it to the other branch.
        if (QString::fromUtf8(c.nome) == QLatin1String("inactive category"))
            user.expectMessage(c.mensagem).withCaption(QStringLiteral("Atenção"));
        else
            user.expectMessage(c.mensagem).withType(c.tipo);
        // The mark is set in the same edit as the faulty value, so it can reach the database only
        // if the save as a whole passes.
        grava(sequencial, [&](TF_Nota_Avulsa_Detalhe& d) {
            marca(d);
            c.muda(d);
        });
        EXPECT_FALSE(gravou(sequencial));
        // Verified inside the loop, while the trace still names the case, so that a failure is
        // reported against the case that caused it.
        user.verify();
        ++sequencial;
    }
    // These refusals must appear as message boxes; one that arrived in the error list instead
    // would fail here.
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The coupon number is the one check whose refusal reaches the error window; a blocked customer
// is refused in a box of its own caption.
TEST_F(Registro, CouponNumberAndBlockedCustomerRefusals)
{
    exec("INSERT INTO NORIX_FIN.PDV (SEQUENCIAL_PDV, CODIGO_PDV, CODIGO_EMPRESA, NOME) VALUES (1, 5, 1, 'Caixa 5')");
    // Category 13 is the coupon one. The terminal is given and the number is not, so the save gets
    // past the terminal check and stops at the number.
    nota(2001, QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO = 13, SEQUENCIAL_PDV = 1"));
    grava(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        marca(d);
        EXPECT_TRUE(d.PainelCupomFiscal->Visible());
    });
    EXPECT_FALSE(gravou(2001));
    // No message box is expected for this refusal, because it lands in the error list. The whole
    // list is compared, so a second error would fail the test too.
    EXPECT_EQ(erros, QStringList{"ATENÇÃO: É necessário informar o Número do Cupom Fiscal. Por favor verifique!"});

    // Customer 102 starts out blocked. The same invoice is saved twice in this test, and between
    // the two saves only the customer's history changes.
    nota(2002, QStringLiteral("CODIGO_CLIENTE = 102"));
    user.expectMessage("Não é possível realizar esta operação com um cliente bloqueado.")
        .withCaption(QStringLiteral("Cliente bloqueado"))
        .withType(ui::mtError);
    grava(2002, marca);
    EXPECT_FALSE(gravou(2002));
    // The latest entry of the history decides: a release after the block frees the customer.
    exec("INSERT INTO NORIX_FIN.HISTORICO_BLOQUEIO_CLIENTE (ID_HISTORICO_BLOQUEIO_CLIENTE, CODIGO_CLIENTE, DATA, TIPO) "
         "VALUES (2, 102, TRUNC(SYSDATE) - 1, 'L')");
    // The release, type L, is dated yesterday, so it has to be later than the block for the next
    // save to pass.
    commit();
    // The first attempt left nothing stored, as the check before showed, so a mark found now can
    // come only from this save.
    grava(2002, marca);
    EXPECT_TRUE(gravou(2002));
}

// What a save that passes writes besides the typed values.
TEST_F(Registro, ASaveWritesWhatTheRulesDerive)
{
    // The order that the case typing " 5001 " must find in spite of the spaces around the number.
    exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, SITUACAO) "
         "VALUES (5001, '5001', 1, 77, 'A')");
    // Note 9100 serves as the reference of the complement case, whose category 12 is refused
    // without one.
    exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO) VALUES (9100, 'A')");
    // One value that the save decides: preparo is stored beforehand, muda changes the open window,
    // and coluna names the column read back afterwards, which need not be the one that was
    // changed.
    struct Caso {
        const char* nome;
        QString preparo;
        Muda muda;
        const char* coluna;
        // An empty value means that the column must be null, as for the rural invoice without a
        // series and for coupon number 0.
        QVariant esperado;
    } casos[] = {
        {"rural series 920", "SEQUENCIAL_CATEGORIA_PEDIDO = 20", [](auto& d) { muda(d, "SERIE", QStringLiteral("920")); },
         "SERIE", "920"},
        {"rural series 969", "SEQUENCIAL_CATEGORIA_PEDIDO = 20", [](auto& d) { muda(d, "SERIE", QStringLiteral("969")); },
         "SERIE", "969"},
        {"rural without series", "SEQUENCIAL_CATEGORIA_PEDIDO = 20", [](auto& d) { muda(d, "SERIE", {}); }, "SERIE", {}},
        {"coupon number 0", {}, [](auto& d) { muda(d, "NUMERO_CUPOM_FISCAL", 0); }, "NUMERO_CUPOM_FISCAL", {}},
        {"stored number", {}, [](auto& d) { muda(d, "NOTA_SAIDA", 555); }, "NOTA_SAIDA", 1005},
        {"purpose of a sale", "FINALIDADE_EMISSAO = '3'", [](auto&) {}, "FINALIDADE_EMISSAO", "1"},
        {"purpose of an ICMS transfer", "SEQUENCIAL_CATEGORIA_PEDIDO = 15", [](auto&) {}, "FINALIDADE_EMISSAO", "3"},
        {"purpose of a complement", "SEQUENCIAL_CATEGORIA_PEDIDO = 12, ID_NOTA_FISCAL_REFERENCIA = 9100, "
                                    "FINALIDADE_EMISSAO = NULL",
         [](auto&) {}, "FINALIDADE_EMISSAO", "2"},
        {"payment condition", {}, [](auto& d) { muda(d, "CODIGO_CONDICAO_PAGAMENTO", 30); },
         "SEQUENCIAL_CONDICAO_PAGAMENTO", 70},
        {"order", {}, [](auto& d) { muda(d, "NUMERO_PEDIDO", QStringLiteral(" 5001 ")); }, "SEQUENCIAL_ROMANEIO", 77},
        {"printed by hand", {}, [](auto& d) { muda(d, "NOTA_MANUAL", 1); }, "SITUACAO", "I"},
        {"export with port", "SEQUENCIAL_CATEGORIA_PEDIDO = 14, SEQUENCIAL_PORTO = 1", [](auto&) {}, "SEQUENCIAL_PORTO", 1},
        {"export in situation F", "SEQUENCIAL_CATEGORIA_PEDIDO = 14, SITUACAO = 'F'", [](auto&) {}, "SITUACAO", "F"},
        {"carrier 0", "SEQUENCIAL_TRANSPORTADORA = 0", [](auto&) {}, "SEQUENCIAL_TRANSPORTADORA", 0},
    };
    // Keys follow the order of the table, and nota numbers an invoice with its key less 1000. The
    // case "stored number" is the fifth, so it is invoice 2005 with number 1005; moving it in the
    // table would change the number expected.
    int sequencial = 2001;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        nota(sequencial, c.preparo);
        grava(sequencial, [&](TF_Nota_Avulsa_Detalhe& d) {
            marca(d);
            c.muda(d);
        });
        // Checked before the column, because for a case that expects the value already stored,
        // such as carrier 0, a refused save would read back the same.
        EXPECT_TRUE(gravou(sequencial));
        // The value read is often derived from another one: payment condition code 30 is stored as
        // key 70, the order brings SEQUENCIAL_ROMANEIO 77, and NOTA_MANUAL 1 sets the situation to
        // I. The number 555 set in the window does not replace the stored 1005.
        const QVariant lido = coluna(sequencial, c.coluna);
        // Compared as text, so that the type the database returns for a number does not matter: 70
        // matches whether it arrives as an integer or a decimal.
        if (c.esperado.isValid())
            EXPECT_EQ(lido.toString(), c.esperado.toString());
        else
            EXPECT_TRUE(lido.isNull()) << lido.toString().toStdString();
        ++sequencial;
    }
    // The order case is the tenth row of the table, hence key 2010. Its row checks one column, and
    // this line checks the order's key as the second result of the same save. A row inserted above
    // it would shift the key.
    EXPECT_EQ(coluna(2010, "SEQUENCIAL_PEDIDO").toInt(), 5001);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// With the billing method METODO_C, the state of a rural property's city becomes the invoice's.
TEST_F(Registro, RuralPropertyGivesTheStateOfOperation)
{
    exec("UPDATE NORIX.CONFIG_NORIX SET CALCULO_FATURAMENTO = 'METODO_C'");
    // The state is reached in steps: property 40 has a postal code, the postal code belongs to
    // city 8, and city 8 is in SC. These rows supply that chain.
    exec("INSERT INTO NORIX_FIN.CIDADE (CODIGO_CIDADE, NOME, UF) VALUES (8, 'CHAPECÓ', 'SC')");
    exec("INSERT INTO NORIX_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('89800-000', 8)");
    exec("INSERT INTO NORIX_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, CEP, ID_ENTIDADE) "
         "VALUES (40, 'Sítio Boa Vista', '89800-000', 900)");
    // The invoice starts with PR, so that SC can come only from the property.
    nota(2001, QStringLiteral("ID_PROPRIEDADE_RURAL = 40, UF = 'PR'"));
    // The mark is the one change the test makes itself; nothing here sets UF.
    grava(2001, marca);
    EXPECT_EQ(coluna(2001, "UF").toString(), "SC");
}

// A new total drops the invoice's titles, with their generated instructions and their relation
// rows, in the save's transaction; a settled title or a typed instruction keeps everything.
TEST_F(Registro, ANewTotalDropsTheTitlesWithTheirRelations)
{
    // Stores a title of 100 together with its relation row, as the drop must remove both. The
    // settlement date goes into the statement as SQL text because callers pass an expression, NULL
    // or TRUNC(SYSDATE), which a bound value could not carry.
    const auto titulo = [&](int sequencial, int nota, const char* baixa) {
        exec(QStringLiteral("INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA, VALOR, "
                            "DATA_BAIXA) VALUES (:1, :2, 100, %1)")
                 .arg(QLatin1String(baixa)),
             {sequencial, nota});
        exec("INSERT INTO NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA) "
             "VALUES (:1, :2)",
             {sequencial, nota});
    };
    // The origin decides whether the instruction stands in the way: A is a generated one and is
    // dropped with its title, M is a typed one and blocks the change.
    const auto instrucao = [&](int id, int titulo, const char* origem) {
        exec("INSERT INTO NORIX_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, ORIGEM) "
             "VALUES (:1, :2, :3)",
             {id, titulo, QString::fromLatin1(origem)});
    };
    // The table name is placed in the text because a bind variable cannot stand for an identifier;
    // the invoice's key is bound.
    const auto conta = [&](const char* tabela, int nota) {
        return value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SEQUENCIAL_NOTA_SAIDA = :1").arg(QLatin1String(tabela)),
                     {nota})
            .toInt();
    };
    // The invoices are stored with a total of 100, so 150 is a real change of value.
    const auto novoTotal = [](TF_Nota_Avulsa_Detalhe& d) { muda(d, "VALOR_TOTAL", 150); };

    // Three invoices, one for each outcome: 2001 has two open titles, one with a generated
    // instruction; 2002 has a settled title; 2003 has an open title with a typed instruction.
    nota(2001);
    titulo(1, 2001, "NULL");
    titulo(2, 2001, "NULL");
    instrucao(1, 1, "A");
    nota(2002);
    titulo(3, 2002, "TRUNC(SYSDATE)");
    nota(2003);
    titulo(4, 2003, "NULL");
    instrucao(2, 4, "M");
    commit();

    grava(2001, novoTotal);
    EXPECT_EQ(coluna(2001, "VALOR_TOTAL").toDouble(), 150);
    EXPECT_EQ(conta("NORIX_FIN.TITULO_RECEBER", 2001), 0);
    EXPECT_EQ(conta("NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER", 2001), 0);
    // Instructions name the title and not the invoice, so they are counted by title 1 instead of
    // through conta.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1").toInt(), 0);

    grava(2002, novoTotal);
    grava(2003, novoTotal);
    // The list is compared in order: the refusal for the settled title of 2002 comes first because
    // that invoice is saved first, then the one for the instruction of 2003.
    EXPECT_EQ(erros, (QStringList{"A Atualização do valor do Titulo não será permitida, pois existem títulos Baixados "
                                  "para esta Nota",
                                  "A Atualização do valor do Titulo não será permitida, pois existem instruções "
                                  "cadastras para este Título"}));
    // A refusal must undo the save as a whole: the total is back at 100, and the title and its
    // relation row are both still there.
    for (int n : {2002, 2003}) {
        EXPECT_EQ(coluna(n, "VALOR_TOTAL").toDouble(), 100);
        EXPECT_EQ(conta("NORIX_FIN.TITULO_RECEBER", n), 1);
        EXPECT_EQ(conta("NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER", n), 1);
    }
}

// A new invoice from the list: its defaults, then the category and customer a user types, saved
// as one new row.
TEST_F(Registro, ANewInvoiceStartsWithItsDefaultsAndIsSavedWhole)
{
    auto& l = listaAberta();
    // Today is taken from the database's clock, because the stored date is later formatted by the
    // database and compared with the same text.
    const QString hoje = value("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM DUAL").toString();
    // Registered before B_Novo is pressed, since the detail window opens and runs inside that
    // click.
    user.onModal("TF_Nota_Avulsa_Detalhe", [&](ui::TForm& f) {
        auto& d = static_cast<TF_Nota_Avulsa_Detalhe&>(f);
        db::TDataSet* n = d.MainTable;
        // The window opens on a row being inserted that is not yet stored, so the defaults below
        // are read from the dataset.
        EXPECT_EQ(n->State(), db::dsInsert);
        EXPECT_EQ(n->FieldByName("DATA_EMISSAO")->AsString(), hoje);
        EXPECT_EQ(n->FieldByName("DATA_SAIDA")->AsString(), hoje);
        for (const char* c : {"TOTAL_PRODUTOS", "VALOR_TOTAL", "PESO_LIQUIDO", "PESO_BRUTO", "NOTA_MANUAL", "ALIQUOTA_FRETE"})
            EXPECT_EQ(n->FieldByName(QLatin1String(c))->AsString(), "0") << c;
        EXPECT_TRUE(n->FieldByName("SITUACAO")->IsNull());
        EXPECT_EQ(n->FieldByName("SITUACAO_NOTA")->AsString(), "P");
        // The category goes in before the customer, as a user would type them. Leaving it fills
        // the species, series and number that are checked in the stored row.
        gui::typeAndLeave(*d.DBEdit17, QString::number(Venda));
        gui::typeAndLeave(*d.DBEdit1, QStringLiteral("100"));
        EXPECT_EQ(d.DBText6->Caption(), "Atacado Paranaense Ltda");
        gui::click(*d.B_Grava);
        return ui::mrNone;
    });
    gui::click(*l.B_Novo);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    // The query has no condition, so the size checked next also shows that the save made one row
    // and not two.
    const auto linhas = rows("SELECT ORIGEM, CODIGO_EMPRESA, TIPO_FRETE, FINALIDADE_EMISSAO, CODIGO_INDICE, ESPECIE, SERIE, "
                             "NOTA_SAIDA, CODIGO_CLIENTE, SEQUENCIAL_CATEGORIA_PEDIDO, TO_CHAR(DATA_EMISSAO, 'DD/MM/YYYY'), "
                             "SITUACAO FROM NORIX_MAT.NOTA_SAIDA");
    ASSERT_EQ(linhas.size(), 1);
    // The values follow the column order of the query. The number is 1 because no earlier invoice
    // exists in species NF and series 1, and the last value is null because a save without
    // NOTA_MANUAL leaves the situation unset.
    EXPECT_EQ(linhas[0], (QVariantList{"M", 1, "C", "1", 1, "NF", "1", 1, 100, 10, hoje, QVariant()}));
}

// Deleting from the list: an invoice with items or titles is refused; otherwise it goes, with the
// relation rows it kept.
TEST_F(Registro, DeleteRefusesItemsAndTitlesAndTakesTheRelationsAlong)
{
    // Invoice 2001 is held back by an item, 2002 by a title. 2003 has neither, only a discount and
    // a document row, which must not stop the delete.
    nota(2001);
    exec("INSERT INTO NORIX_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, VALOR_TOTAL) "
         "VALUES (1, 2001, 100)");
    nota(2002);
    exec("INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA, VALOR) VALUES (5, 2002, 100)");
    exec("INSERT INTO NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA) "
         "VALUES (5, 2002)");
    nota(2003);
    // What is the invoice's own goes with it.
    exec("INSERT INTO NORIX_MAT.NOTA_SAIDA_DESCONTO (SEQUENCIAL_NOTA_SAIDA, TIPO, VALOR) VALUES (2003, 'CO', 5)");
    exec("INSERT INTO NORIX_MAT.NOTA_SAIDA_DOCUMENTOS (ID_NOTA_SAIDA_DOCUMENTOS, SEQUENCIAL_NOTA_SAIDA) VALUES (1, 2003)");
    commit();
    auto& l = listaAberta();
    // Places the list on the invoice, because the delete acts on the current row. A failed ASSERT
    // leaves only this lambda, not the test, so the steps after it would still run.
    const auto exclui = [&](int sequencial) {
        ASSERT_TRUE(l.Q_Nota_Saida->Locate("SEQUENCIAL_NOTA_SAIDA", sequencial));
        gui::click(*l.B_Exclui);
    };
    // No confirmation is expected for the two refused invoices: the refusal comes in place of the
    // question whether to delete.
    user.expectMessage("Atenção. A nota possui item(ns), é necessário excluir ele(s) primeiro e depois excluir a nota.")
        .withType(ui::mtInformation);
    exclui(2001);
    user.expectMessage("Atenção. A nota possui Título(s) a Receber, é necessário excluir ele(s) primeiro e depois excluir "
                       "a nota.")
        .withType(ui::mtInformation);
    exclui(2002);
    user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
    exclui(2003);
    // The two refused invoices, 2001 and 2002, remain.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.NOTA_SAIDA").toInt(), 2);
    // The row left is the relation of 2002, which a refused delete must not touch.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER").toInt(), 1);
    // The discount and document rows stored above both name 2003 in this column, so one left
    // behind would show up in the list.
    EXPECT_EQ(support::rowsNaming(session(), "SEQUENCIAL_NOTA_SAIDA", 2003, "NORIX_MAT.NOTA_SAIDA"), QStringList());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

} // namespace
