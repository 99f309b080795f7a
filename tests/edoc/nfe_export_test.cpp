// The NF-e text-record export of purchase returns: the records written to the file and kept per
// note, the file's name, the notes nothing was produced for, and the run's failures.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QStyle>
#include <QTemporaryDir>

#include "edoc/export/U_NFe.h"
#include "edoc/export/U_NFe_Msg.h"
#include "framework/U_Preview.h"
#include "platform/report/Report.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "tests/edoc/LeitorTextoNFe.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"

namespace {

// Runs the NF-e text export over rows inserted by hand and compares the written file, the copy
// kept per note and the windows shown with expected values. NFeExport prepares one purchase return
// and the export window; its subclasses change the database user or add the rows of other kinds of
// note. A test alters rows, commits, announces the messages it expects, runs gerarNFe and reads
// folder and tables. Records end in this lone carriage return, never a line feed, and the same
// character breaks the lines of the messages.
const QString CR = QStringLiteral("\r");

// The access key of the fixture's return invoice: state 41, December 2026, the company's CNPJ,
// model 55, series 001, number 501, emission type 1, code 00001001; check digit worked out by hand
// (sum of the digits weighted 2..9 from the right is 497; 497 mod 11 = 2; 11 - 2 = 9).
const QString chave = QStringLiteral("41261212345678000195550010000005011000010019");
// Key of the supplier's incoming invoice 3001: state 35, November 2026, the supplier's CNPJ, model
// 55, series 001, number 1234. The return refers to it in its "B13" record.
const QString chaveReferenciada = QStringLiteral("35261198765432000110550010000012341000012345");

// Holds a temporary target folder, a fresh database and the export window. The base rows describe
// company 1 in PR, supplier 500 in SP and a return of material 77 documented by outgoing note
// 1001, number 501. exporta runs the return kind "DE"; subclasses call gerarNFe for the others.
class NFeExport : public gui::GuiTest {
protected:
    void SetUp() override { prepara(QStringLiteral("NORIX_DEMO")); }

    // Does the whole preparation for a given database user, including the base class's SetUp. A
    // subclass that needs another user overrides SetUp and calls this one, not NFeExport::SetUp,
    // which would prepare everything for NORIX_DEMO.
    void prepara(const QString& usuario)
    {
        gui::GuiTest::SetUp();
        ASSERT_TRUE(pasta.isValid());
        session_ = support::freshDatabase(usuario);
        database = support::attachDataBase(*session_);

        // Region 3 matters further down: the ICMS group's remark is stored for category 40 and
        // region 3, and it reaches the "Z" record because the supplier is in SP.
        exec("INSERT INTO NORIX_MAT.ESTADO (UF, NOME, CODIGO_REGIAO_UF) VALUES ('SP', 'São Paulo', 3)");
        exec("INSERT INTO NORIX_FIN.CIDADE (CODIGO_CIDADE, NOME, UF, CODIGO_IBGE) VALUES (10, 'MARINGÁ', 'PR', 4115200)");
        exec("INSERT INTO NORIX_FIN.CIDADE (CODIGO_CIDADE, NOME, UF, CODIGO_IBGE) VALUES (20, 'SÃO PAULO', 'SP', 3550308)");
        // The postal code ties an address to its city. The city name and code in the address
        // records come by this way, so an address with a new postal code needs a row here as well.
        exec("INSERT INTO NORIX_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('87000-000', 10)");
        exec("INSERT INTO NORIX_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('01001-000', 20)");
        // Stored with punctuation on purpose of the comparison: the records carry digits alone, so
        // 12.345.678/0001-95 becomes 12345678000195 and (44) 3222-1111 becomes 4432221111.
        exec("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, UF, CGC, INSCRICAO_ESTADUAL, "
             "ENDERECO, NUMERO, BAIRRO, CEP, TELEFONE) VALUES (1, 'Comercial Exemplo Ltda', 'Exemplo', 'PR', "
             "'12.345.678/0001-95', '90.123.456-78', 'Av. Brasil', '100', 'Centro', '87000-000', '(44) 3222-1111')");
        exec("INSERT INTO NORIX_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, IDENTIFICACAO_AMBIENTE_NFE, TIPO_EMISSOR, "
             "PASTA_DESTINO_NFE, IP_NFE, PORTA_NFE, IMPRIME_DANFE_CONFERENCIA, VERSAO_XML_NFE, "
             "VERSAO_PROCESSO_EMISSAO_NFE, FORMATO_IMPRESSAO_DANFE) "
             "VALUES (1, 1, 2, 2, :1, ' 127.0.0.1 ', '8080 ', 0, '2.00', 'NORIX 1.0', 1)",
             {pasta.path()});
        // These values exercise the clean-up of the recipient's records: the apostrophe in the
        // name becomes a blank and the accents go, the phone 011 3333-4444 loses its leading zero,
        // and the missing street number is written as SN. The registration is padded to twelve
        // digits in "E" but not in "X03".
        exec("INSERT INTO NORIX_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, UF, TIPO_PESSOA, CGC, INSCRICAO_ESTADUAL, "
             "ENDERECO, BAIRRO, CEP, TELEFONE) VALUES (500, 'Metalúrgica D''Ávila Ltda', 'SP', 'J', "
             "'98.765.432/0001-10', '123.456.789', 'Rua São João', 'Distrito Industrial', '01001-000', '011 3333-4444')");
        exec("INSERT INTO NORIX_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO) "
             "VALUES (5202, 'Devolução de compra para industrialização', 'S')");
        exec("INSERT INTO NORIX_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_CLASSIFICACAO) VALUES (1, '7318.16.00')");
        exec("INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, ID_CLASSIFICACAO_FISCAL) "
             "VALUES (77, 'Arruela de pressão', 'UN', 1)");
        // Leads from the returned material to its ICMS group: material 77 is product 1 in group 3,
        // whose remark is inserted next.
        exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, ID_GRUPO_ICMS) VALUES (1, 77, 3)");
        exec("INSERT INTO NORIX_FIS.GRUPO_ICMS_CATEGORIA (ID_GRUPO_ICMS, SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_REGIAO_UF, "
             "OBSERVACAO) VALUES (3, 40, 3, 'ICMS conforme RICMS')");
        // The invoice being returned. Its key gives the "B13" record; a test that clears the key
        // gets "B14", made from the number, series, date and supplier of this row.
        exec("INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, "
             "CODIGO_FORNECEDOR, DATA_EMISSAO, CHAVE_ACESSO_NFE) VALUES (3001, 1, 1234, '1', 500, "
             "TO_DATE('2026-11-20', 'YYYY-MM-DD'), :1)",
             {chaveReferenciada});
        devolucao(1, 1001, 501, true);
        // The package is told the company after its rows exist; 1 is the company that the
        // fixture's rows carry.
        exec("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;");
        session_->commit();
    }
    // The window goes first, as it holds prepared statements on the database, and the database
    // before the session it is attached to. This has to be done by hand: session_ is declared last
    // and would otherwise be destroyed before both of them.
    void TearDown() override
    {
        janela.reset();
        database.reset();
        gui::GuiTest::TearDown();
    }

    // A return of material 77 (10 pieces at 2.50) of the incoming invoice 3001, documented by the
    // outgoing invoice `sequencial` number `numero`; with `tributada` its tax lines exist.
    void devolucao(int id, int sequencial, int numero, bool tributada)
    {
        // The NF-e row's id is 8000 plus the outgoing note's, so note 1001 has row 9001. The tests
        // that fill in or link NF-e data rely on that sum.
        exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO) VALUES (:1, 'D')", {8000 + sequencial});
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA, SERIE, "
             "DATA_EMISSAO, TOTAL_PRODUTOS, VALOR_TOTAL, OBSERVACOES) VALUES (:1, 1, :2, :3, '1', "
             "TO_DATE('2026-12-10', 'YYYY-MM-DD'), 25, 26.25, 'Nota de devolução')",
             {sequencial, 8000 + sequencial, numero});
        // The return proper, linked to the outgoing note by its sequence number. Category 40 and
        // freight type F are the starting values; the transport test changes the freight type and
        // the carrier.
        exec("INSERT INTO NORIX_MAT.NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, CODIGO_FORNECEDOR, NUMERO_NOTA_SAIDA, DATA_EMISSAO, "
             "DATA_SAIDA, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_NATUREZA_OPERACAO, TIPO_FRETE, "
             "PLACA_VEICULO, UF_PLACA, QUANTIDADE_VOLUME, ESPECIE_VOLUME, PESO_LIQUIDO, PESO_BRUTO, OBSERVACAO, "
             "OBSERVACAO_ADICIONAL, TIPO_DEVOLUCAO) VALUES (:1, 500, :2, TO_DATE('2026-12-10', 'YYYY-MM-DD'), "
             "TO_DATE('2026-12-11', 'YYYY-MM-DD'), :3, 40, 5202, 'F', 'ABC-1234', 'SP', 2, 'Caixa', 12.5, 13, "
             "'Devolução por avaria', 'Conferir lote', 'S')",
             {id, numero, sequencial});
        // The bind :1 stands in both places, so the link row takes the id of the return. The item
        // below does the same, which is why a test can reach the first note's item with
        // ID_ENTRADA_NOTA_DEVOLUCAO = 1.
        exec("INSERT INTO NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO (ID_ENTRADA_NOTA_DEVOLUCAO, ID_NOTA_DEVOLUCAO, "
             "SEQUENCIAL_NOTA_ENTRADA) VALUES (:1, :1, 3001)",
             {id});
        // The amounts fit together: 10 pieces at 2.50 make 25, and on that base ICMS at 12% is 3,
        // IPI at 5% is 1.25, PIS at 1.65% is 0.4125, kept as 0.41, and COFINS at 7.6% is 1.90. The
        // unit typed, PC, is the one that appears in the records, not the material's UN.
        exec("INSERT INTO NORIX_MAT.ITEM_NOTA_DEVOLUCAO (ID_ITEM_NOTA_DEVOLUCAO, ID_ENTRADA_NOTA_DEVOLUCAO, CODIGO_MATERIAL, "
             "QUANTIDADE, QUANTIDADE_DIGITADA, CODIGO_UNIDADE_DIGITADA, VALOR_UNITARIO, CODIGO_NATUREZA_OPERACAO, "
             "SITUACAO_TRIBUTARIA_ICMS, BASE_CALCULO_ICMS, ALIQUOTA_ICMS_NFE, VALOR_ICMS_NFE, SITUACAO_TRIBUTARIA_IPI, "
             "BASE_CALCULO_IPI, ALIQUOTA_IPI_NFE, VALOR_IPI_NFE, SITUACAO_TRIBUTARIA_PIS, BASE_CALCULO_PIS, "
             "ALIQUOTA_PERCENTUAL_PIS, VALOR_PIS_NFE, BASE_CALCULO_COFINS, ALIQUOTA_PERCENTUAL_COFINS, VALOR_COFINS_NFE) "
             "VALUES (:1, :1, 77, 10, 10, 'PC', 2.5, 5202, '000', 25, 12, 3, '50', 25, 5, 1.25, '01', 25, 1.65, 0.41, "
             "25, 7.6, 1.9)",
             {id});
        // A return without tax lines is dropped by the export's header query, which is how the
        // tests obtain a note that cannot be exported.
        if (!tributada)
            return;
        // Ten ids are set apart per note, of which four are used: note 1001 takes 10011 to 10014
        // and note 1002 takes 10021 to 10024, so two returns never collide.
        const int base = sequencial * 10;
        // Four lines, one per tax type: 1 is ICMS, 2 IPI, 3 PIS and 4 COFINS, with the same base,
        // rates and amounts as the item. Keep both in step when an amount changes.
        exec("INSERT INTO NORIX_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA, "
             "CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, "
             "IMPOSTO_DEBITADO) VALUES (:1, :2, 5202, 1, 1, 25, 12, 3)",
             {base + 1, sequencial});
        exec("INSERT INTO NORIX_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA, "
             "CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, "
             "IMPOSTO_DEBITADO) VALUES (:1, :2, 5202, 2, 1, 25, 5, 1.25)",
             {base + 2, sequencial});
        exec("INSERT INTO NORIX_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA, "
             "CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, "
             "IMPOSTO_DEBITADO) VALUES (:1, :2, 5202, 3, 1, 25, 1.65, 0.41)",
             {base + 3, sequencial});
        exec("INSERT INTO NORIX_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA, "
             "CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, "
             "IMPOSTO_DEBITADO) VALUES (:1, :2, 5202, 4, 1, 25, 7.6, 1.9)",
             {base + 4, sequencial});
    }

    // The NF-e data of note 1001 as the conference print reads them.
    void dadosNFe()
    {
        // Row 9001 belongs to outgoing note 1001. Until it is filled in, the conference print
        // finds nothing to show and its preview has no pages. The total of 1234.56 differs from
        // the note's own 26.25, so the print can be seen to read this table.
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET CODIGO_EMPRESA = 1, TIPO_DOCUMENTO = 1, NUMERO_DOCUMENTO = 501, SERIE = '1', "
             "NOME_DEST = 'Metalúrgica D''Ávila Ltda', CNPJ_CPF_DEST = '98765432000110', LOGRADOURO_DEST = 'Rua São João', "
             "NUMERO_DEST = 'SN', DATA_EMISSAO = TO_DATE('2026-12-10', 'YYYY-MM-DD'), FORMA_PAGAMENTO = 1, "
             "VALOR_TOTAL = 1234.56, MODALIDADE_FRETE = 1, INFORMACOES_COMPLEMENTARES = 'Devolução por avaria' "
             "WHERE ID_NOTA_FISCAL = 9001");
        exec("INSERT INTO NORIX_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, DESCRICAO, UNIDADE, "
             "QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL) VALUES (1, 9001, 1, '77', 'Arruela de pressão', 'PC', 10, 2.5, 25)");
        exec("INSERT INTO NORIX_NFE.DUPLICATA (ID_NOTA_FISCAL, PARCELA, DATA_VENCIMENTO, VALOR) "
             "VALUES (9001, 1, TO_DATE('2027-01-09', 'YYYY-MM-DD'), 26.25)");
        // Also commits the parameter change that callers make just before calling this method.
        session_->commit();
    }

    // The records of the fixture's note 1001, as the layout writes them from its values.
    static QString registrosNota(const QString& infCpl = QStringLiteral("Devolucao por avaria. Conferir lote."))
    {
        // Shows the layout's rules on known values: accents are dropped, an absent field is a
        // single blank, amounts have two decimals, while quantities and unit prices have four. In
        // "Z" the first field is the outgoing note's remark; the second joins the return's two
        // remarks and the ICMS group's text, which follows without a blank.
        const QStringList linhas = {
            "A|2.00|NFe" + chave + "|",
            "B|41|000001001|Devolucao de compra para industrializacao|0|55|1|501|2026-12-10|2026-12-11|1|4115200|1|1|9|2|1|3|NORIX 1.0|",
            "B13|" + chaveReferenciada + "|",
            "C|Comercial Exemplo Ltda|Exemplo|9012345678| | | |",
            "C02|12345678000195|",
            "C05|Av. Brasil|100| |Centro|4115200|Maringa|PR|87000000|1058|BRASIL|4432221111|",
            "E|Metalurgica D Avila Ltda|000123456789| |",
            "E02|98765432000110|",
            "E05|Rua Sao Joao|SN| |Distrito Industrial|3550308|Sao Paulo|SP|01001000|1058|BRASIL|1133334444|",
            "H|1| |",
            "I|77| |Arruela de pressao|73181600| | |5202|PC|10.0000|2.5000|25.00| |PC|10.0000|2.5000| | | |",
            "M|",
            "N|",
            "N02|0|00|3|25.00|12.00|3.00|",
            "O| | | | |999|",
            "O07|50|1.25|",
            "O10|25.00|5.00|",
            "Q|",
            "Q02|01|25.00|1.65|0.41|",
            "R|0.41|",
            "R02|25.00|1.65|",
            "S|",
            "S02|01|25.00|7.60|1.90|",
            "W|",
            "W02|25.00|3.00|0.00|0.00|25.00|0.00| |0.00| |1.25|0.41|1.90|0.00|26.25|",
            "X|1|",
            "X03|Metalurgica D Avila Ltda|123456789|Rua Sao Joao|SP|Sao Paulo|",
            "X04|98765432000110|",
            "X18|ABC1234|SP| |",
            "X26|2|Caixa| | |12.500|13.000|",
            "Z|Nota de devolucao|" + infCpl + "ICMS conforme RICMS|",
        };
        // join puts the separator between records only, so the last one needs its own.
        return linhas.join(CR) + CR;
    }

    void exec(const QString& sql, const QVariantList& binds = {}) { session_->execute(sql, binds); }
    QVariant value(const QString& sql, const QVariantList& binds = {}) { return session_->selectValue(sql, binds); }
    // session_ is private, so tests and subclasses use this to commit, move the clock or read the
    // server's time.
    server::Session& session() { return *session_; }

    // Replaces the window of an earlier run and empties abertos, so a test that exports several
    // times sees only the addresses of the latest run.
    TF_NFe& abreJanela()
    {
        janela.reset(core::Create<TF_NFe>(nullptr));
        abertos.clear();
        // Takes the place of opening a browser: the address is recorded for the test to compare.
        janela->AbreEndereco = [this](const QUrl& url) { abertos << url.toString(); };
        return *janela;
    }
    // Runs the export of kind "DE" for the given notes, as the returns print does.
    void exporta(std::initializer_list<int> notas)
    {
        // The array is filled from index 1, as gerarNFe expects; index 0 stays zero and count is
        // the number of notes. The -1 passed as first form number leaves the notes their own
        // numbers, whereas a real number renumbers them.
        TNronf nronf{};
        int count = 0;
        for (int n : notas)
            nronf[std::size_t(++count)] = n;
        abreJanela().gerarNFe(nronf, count, QStringLiteral("DE"), -1, 1);
    }
    // The not-exported window, once it shows: its rows go to `linhas`, the cells joined by "/".
    void leNaoExportadas(QStringList& linhas)
    {
        // The handler keeps a reference to linhas, so the list must outlive the export. It reads
        // every cell of the grid, so a row with a reason has one more part than a row without.
        user.onModal(QStringLiteral("TF_NFe_Msg"), [&linhas](ui::TForm& f) {
            auto& msg = static_cast<TF_NFe_Msg&>(f);
            for (int r = 0; r < msg.StringGrid1->RowCount(); ++r) {
                QStringList celulas;
                for (int col = 0; col < msg.StringGrid1->ColCount(); ++col)
                    celulas << msg.StringGrid1->Cells(col, r);
                linhas << celulas.join(u'/');
            }
            return ui::mrOk;
        });
    }
    QStringList arquivos() const { return QDir(pasta.path()).entryList(QDir::Files, QDir::Name); }
    // A file that cannot be opened reads as empty, so the comparison that follows fails and shows
    // the difference.
    QByteArray conteudo(const QString& nome) const
    {
        QFile f(QDir(pasta.path()).filePath(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir pasta;
    core::Owned<db::TDatabase> database;
    core::Owned<TF_NFe> janela;
    QStringList abertos;

private:
    // Being the last member it is the first to be destroyed, which is why TearDown releases the
    // window and the database beforehand.
    std::unique_ptr<server::Session> session_;
};

// The lines of the note's stored copy from the first record named `de` up to, not including, the
// first record named `ate` after it.
QStringList trecho(const QString& nota, const QString& de, const QString& ate)
{
    const QStringList linhas = nota.split(CR);
    QStringList out;
    bool dentro = false;
    for (const QString& l : linhas) {
        // The record's name is the text before the first "|", compared as a whole: asking for "E"
        // does not start at "E02".
        const QString id = l.section(QLatin1Char('|'), 0, 0);
        // The end is looked for only once inside, so a record named `ate` standing before the
        // start is passed over. Without such a record afterwards, the piece runs to the end of the
        // text; without `de` the result is empty.
        if (dentro && id == ate)
            break;
        if (id == de)
            dentro = true;
        if (dentro)
            out << l;
    }
    return out;
}

TEST_F(NFeExport, WritesTheRecordsOfAReturnIntoTheFileAndKeepsACopy)
{
    // The expected message is announced before the run, because the export shows it while gerarNFe
    // is still working. verify() afterwards checks that it came.
    user.expectMessageContaining(QStringLiteral(" gerado com sucesso!") + CR + QStringLiteral("Salvo em: ") + pasta.path())
        .withType(ui::mtInformation)
        .withButtons(ui::TMsgDlgButtons{ui::mbOK});
    // The server's clock, not the computer's, is what the file name's stamp is compared with.
    const double antes = session().now();
    exporta({1001});
    user.verify();

    const QStringList nomes = arquivos();
    ASSERT_EQ(nomes.size(), 1);
    // The name is made of the first and last note number, the database user and a fourteen-digit
    // stamp of day, month, year and time. With one note both numbers are 501.
    const QRegularExpression padrao(QStringLiteral("^NFe_501-501_NORIX_DEMO_(\\d{14})\\.txt$"));
    const auto encontrado = padrao.match(nomes.first());
    ASSERT_TRUE(encontrado.hasMatch()) << nomes.first().toStdString();
    const QDateTime carimbo = QDateTime::fromString(encontrado.captured(1), QStringLiteral("ddMMyyyyHHmmss"));
    const QDateTime servidor = core::TDateTime(antes).toQDateTime();
    // abs() accepts a difference in either direction; a minute leaves room for the time the export
    // takes.
    EXPECT_LE(std::abs(carimbo.secsTo(servidor)), 60) << encontrado.captured(1).toStdString();
    EXPECT_EQ(user.history().front().text, QStringLiteral("Arquivo ") + nomes.first() + QStringLiteral(" gerado com sucesso!")
                                               + CR + QStringLiteral("Salvo em: ") + pasta.path());

    const QByteArray bytes = conteudo(nomes.first());
    EXPECT_FALSE(bytes.contains('\n'));
    // The file is Latin-1 and opens with a line holding the number of notes, followed directly by
    // their records.
    EXPECT_EQ(QString::fromLatin1(bytes), QStringLiteral("NOTA FISCAL|1|") + CR + registrosNota());
    // A second, independent look at the same bytes: the test reader goes through the file and
    // lists what it objects to.
    EXPECT_EQ(leitor_nfe::problemas(bytes), QStringList{});

    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.ARQUIVO_TEXTO_NFE").toInt(), 1);
    // The stored copy is the same text as a file with this one note, including the opening count
    // line.
    EXPECT_EQ(value("SELECT NFE FROM NORIX_MAT.ARQUIVO_TEXTO_NFE WHERE SEQUENCIAL_NOTA_SAIDA = 1001").toString(),
              QStringLiteral("NOTA FISCAL|1|") + CR + registrosNota());
    EXPECT_EQ(value("SELECT USUARIO_CRIACAO FROM NORIX_MAT.ARQUIVO_TEXTO_NFE").toString(), QStringLiteral("NORIX_DEMO"));
    // Key list 1 keeps the requested notes, key list 2 is emptied at the end.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1 AND NUMERO = 1001").toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX.CLAUSULA_IN WHERE CHAVE = 2").toInt(), 0);
    EXPECT_FALSE(janela->Visible());
    EXPECT_TRUE(abertos.isEmpty());
}

TEST_F(NFeExport, ASecondExportOverwritesTheNotesCopy)
{
    user.expectMessageContaining(QStringLiteral(" gerado com sucesso!"));
    exporta({1001});
    // Dates come back as a number of days, which is what allows the 0.9 comparison at the end.
    const double primeira = value("SELECT DATA_CRIACAO FROM NORIX_MAT.ARQUIVO_TEXTO_NFE").toDouble();

    // Changes one remark, so the second copy can be told from the first by its "Z" record.
    exec("UPDATE NORIX_MAT.NOTA_DEVOLUCAO SET OBSERVACAO_ADICIONAL = 'Lote 7 conferido' WHERE ID_NOTA_DEVOLUCAO = 1");
    session().commit();
    // Moves the server's clock a day ahead. If the row is really written again its creation date
    // grows by about 1, and asking for more than 0.9 leaves a margin of some two hours.
    session().setClockOffsetDays(1);
    user.expectMessageContaining(QStringLiteral(" gerado com sucesso!"));
    exporta({1001});
    user.verify();

    // Still a single row: the second export replaces the copy and does not add another.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.ARQUIVO_TEXTO_NFE").toInt(), 1);
    EXPECT_EQ(value("SELECT NFE FROM NORIX_MAT.ARQUIVO_TEXTO_NFE").toString(),
              QStringLiteral("NOTA FISCAL|1|") + CR + registrosNota(QStringLiteral("Devolucao por avaria. Lote 7 conferido.")));
    EXPECT_GT(value("SELECT DATA_CRIACAO FROM NORIX_MAT.ARQUIVO_TEXTO_NFE").toDouble(), primeira + 0.9);
}

TEST_F(NFeExport, ANoteLeftOutByTheHeaderQueryIsListed)
{
    devolucao(2, 1002, 502, false);   // no tax line: the header query drops it
    session().commit();
    QStringList linhas;
    int altura = 0, alturaComDica = 0;
    QString legendaComDica;
    // The refused note does not widen the range in the file name: it says 501-501, although 502
    // was requested too.
    user.expectMessageContaining(QStringLiteral("NFe_501-501_"));
    user.onModal(QStringLiteral("TF_NFe_Msg"), [&](ui::TForm& f) {
        auto& msg = static_cast<TF_NFe_Msg&>(f);
        EXPECT_EQ(msg.Caption(), QStringLiteral("Atenção"));
        const QFontMetrics fonte(msg.StringGrid1->Widget()->font());
        // A cell shows its text inside the style's margins, or cuts it short with "...".
        const int margens = 2 * (msg.StringGrid1->Widget()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
        for (int r = 0; r < msg.StringGrid1->RowCount(); ++r) {
            linhas << msg.StringGrid1->Cells(0, r) + QLatin1Char('/') + msg.StringGrid1->Cells(1, r) + QLatin1Char('/')
                          + msg.StringGrid1->Cells(2, r);
            // Every column must be at least as wide as its text plus the margins on both sides,
            // measured with the grid's own font; otherwise the user would see the note's name cut
            // short.
            for (int c = 0; c < msg.StringGrid1->ColCount(); ++c)   // which note failed reads whole
                EXPECT_GE(msg.StringGrid1->ColWidths(c), fonte.horizontalAdvance(msg.StringGrid1->Cells(c, r)) + margens)
                    << msg.StringGrid1->Cells(c, r).toStdString();
        }
        altura = msg.Height();
        // The button works as a switch. The first click grows the window from 233 to 370 and turns
        // the caption to "Dica <<", the second brings back both.
        gui::click(*msg.BitBtn_Dica);
        alturaComDica = msg.Height();
        legendaComDica = msg.BitBtn_Dica->Caption();
        gui::click(*msg.BitBtn_Dica);
        EXPECT_EQ(msg.Height(), 233);
        EXPECT_EQ(msg.BitBtn_Dica->Caption(), QStringLiteral("Dica >>"));
        gui::pressKey(msg, ui::VK_ESCAPE);   // closes it as OK does
        // mrNone leaves the outcome to the Escape key pressed just before.
        return ui::mrNone;
    });
    exporta({1001, 1002});
    user.verify();

    // Numbers are padded to nine digits and series to three. This row has three parts and no
    // reason, since the header query dropped the note without telling why.
    EXPECT_EQ(linhas, QStringList{QStringLiteral("Nota: 000000502/Série: 001/Destinatário: 500 - Metalúrgica D'Ávila Ltda")});
    EXPECT_EQ(altura, 233);
    EXPECT_EQ(alturaComDica, 370);
    EXPECT_EQ(legendaComDica, QStringLiteral("Dica <<"));
    // The file holds the exported note only.
    ASSERT_EQ(arquivos().size(), 1);
    EXPECT_TRUE(conteudo(arquivos().first()).startsWith("NOTA FISCAL|1|\rA|"));
    // A note that was left out must not leave a stored copy either.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.ARQUIVO_TEXTO_NFE WHERE SEQUENCIAL_NOTA_SAIDA = 1002").toInt(), 0);
}

TEST_F(NFeExport, NothingRequestedWritesAndShowsNothing)
{
    // With an empty list the run ends without the "nothing exported" warning, unlike a run whose
    // notes are all refused.
    exporta({});
    EXPECT_TRUE(user.history().empty());
    EXPECT_TRUE(arquivos().isEmpty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.ARQUIVO_TEXTO_NFE").toInt(), 0);
}

// An item whose ICMS situation the layout does not know, or whose PIS or COFINS situation is none
// of those taxes' situations: its note is refused, with the reason in the not-exported list, and
// the other note is exported as usual.
TEST_F(NFeExport, UnknownSituationRefusesTheNoteWithItsReason)
{
    devolucao(2, 1002, 502, true);
    struct Caso {
        const char* alteracao;   // SET clause on the first note's item
        const char* motivo;
    };
    // The first of the three ICMS digits is the origin and the other two are the situation, so
    // '099' is reported as 99. For PIS both an unknown number and letters are refused, and the
    // reason names the tax, the value and the item.
    const Caso casos[] = {
        {"SITUACAO_TRIBUTARIA_ICMS = '099'", "Situação tributária do ICMS desconhecida: 99 (item 1)"},
        {"SITUACAO_TRIBUTARIA_PIS = '10'", "Situação tributária do PIS desconhecida: 10 (item 1)"},
        {"SITUACAO_TRIBUTARIA_PIS = 'ZZ'", "Situação tributária do PIS desconhecida: ZZ (item 1)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.alteracao);
        // Without a WHERE clause, so both notes get valid situations again; the next statement
        // then spoils the first note's item only.
        exec("UPDATE NORIX_MAT.ITEM_NOTA_DEVOLUCAO SET SITUACAO_TRIBUTARIA_ICMS = '000', SITUACAO_TRIBUTARIA_PIS = '01'");
        exec(QStringLiteral("UPDATE NORIX_MAT.ITEM_NOTA_DEVOLUCAO SET ") + QString::fromLatin1(c.alteracao)
             + QStringLiteral(" WHERE ID_ENTRADA_NOTA_DEVOLUCAO = 1"));
        // The copies and files of the case before are removed, so that the counts below speak of
        // this run alone.
        exec("DELETE NORIX_MAT.ARQUIVO_TEXTO_NFE");
        session().commit();
        for (const QString& f : arquivos())
            QFile::remove(QDir(pasta.path()).filePath(f));
        // Two windows are expected: the success message for note 502 and then the list with the
        // refused one.
        user.expectMessageContaining(QStringLiteral(" gerado com sucesso!"));
        QStringList linhas;
        leNaoExportadas(linhas);
        exporta({1001, 1002});
        user.verify();
        // Here the row has a fourth part, the reason. It comes from the building of the records,
        // where the header query's omissions have none.
        EXPECT_EQ(linhas, QStringList{QStringLiteral("Nota: 000000501/Série: 001/Destinatário: 500 - Metalúrgica D'Ávila "
                                                     "Ltda/Motivo: ")
                                      + QString::fromUtf8(c.motivo)});
        ASSERT_EQ(arquivos().size(), 1);
        // The range in the name and the count line follow the exported notes: 502 to 502, one
        // note.
        EXPECT_TRUE(arquivos().first().startsWith("NFe_502-502_")) << arquivos().first().toStdString();
        EXPECT_TRUE(conteudo(arquivos().first()).startsWith("NOTA FISCAL|1|\r"));
        EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.ARQUIVO_TEXTO_NFE").toInt(), 1);
        EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.ARQUIVO_TEXTO_NFE WHERE SEQUENCIAL_NOTA_SAIDA = 1001").toInt(), 0);
    }
}

// The only note requested is refused while its records are built: no file, no copy, and the user
// is told that nothing was exported before the refusal list.
TEST_F(NFeExport, ARunWhoseEveryNoteIsRefusedWritesNoFile)
{
    // Note 1001 still passes the header query, since its tax lines are there; it fails later, when
    // the item's records are built. The result for the user must be the same as when nothing was
    // found: a warning and no file.
    exec("UPDATE NORIX_MAT.ITEM_NOTA_DEVOLUCAO SET SITUACAO_TRIBUTARIA_ICMS = '099'");
    session().commit();
    QStringList linhas;
    user.expectMessage(QStringLiteral("Nenhuma nota foi exportada: o arquivo NF-e não foi gerado.")).withType(ui::mtWarning);
    leNaoExportadas(linhas);
    exporta({1001});
    user.verify();
    EXPECT_EQ(linhas, QStringList{QStringLiteral("Nota: 000000501/Série: 001/Destinatário: 500 - Metalúrgica D'Ávila "
                                                 "Ltda/Motivo: Situação tributária do ICMS desconhecida: 99 (item 1)")});
    // The file must not appear even empty or with only its opening line.
    EXPECT_TRUE(arquivos().isEmpty()) << arquivos().join(u' ').toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.ARQUIVO_TEXTO_NFE").toInt(), 0);
}

TEST_F(NFeExport, NotesAllLeftOutWriteNoFileAndAreAllListed)
{
    devolucao(2, 1002, 502, false);
    exec("DELETE NORIX_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 1001");
    // A bare outgoing note without return, supplier or customer. It is still listed, with the
    // recipient left blank around the dash, and its series A padded to 00A.
    exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE) VALUES (1003, 1, 7, 'A')");
    session().commit();
    QStringList linhas;
    user.expectMessage(QStringLiteral("Nenhuma nota foi exportada: o arquivo NF-e não foi gerado.")).withType(ui::mtWarning);
    leNaoExportadas(linhas);
    exporta({1001, 1002, 1003, 4040});   // 4040 does not exist: nothing to list for it
    EXPECT_EQ(linhas, (QStringList{
                          QStringLiteral("Nota: 000000501/Série: 001/Destinatário: 500 - Metalúrgica D'Ávila Ltda"),
                          QStringLiteral("Nota: 000000502/Série: 001/Destinatário: 500 - Metalúrgica D'Ávila Ltda"),
                          QStringLiteral("Nota: 000000007/Série: 00A/Destinatário:  - "),
                      }));
    EXPECT_TRUE(arquivos().isEmpty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.ARQUIVO_TEXTO_NFE").toInt(), 0);
}

TEST_F(NFeExport, ARuralPropertyGivesTheRecipientsRegistrationAndAddress)
{
    // The property gets a postal code of its own, since the city of its address is found through
    // it.
    exec("INSERT INTO NORIX_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('87002-000', 10)");
    exec("INSERT INTO NORIX_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, INSCRICAO_ESTADUAL, ENDERECO, CEP) "
         "VALUES (4, 'Fazenda Boa Vista', 'PR-555.666', 'Estrada do Sítio km 4', '87002-000')");
    // No WHERE clause is needed: the fixture holds a single return.
    exec("UPDATE NORIX_MAT.NOTA_DEVOLUCAO SET ID_PROPRIEDADE_RURAL = 4");
    session().commit();
    user.expectMessageContaining(QStringLiteral(" gerado com sucesso!"));
    exporta({1001});
    const QString nota = value("SELECT NFE FROM NORIX_MAT.ARQUIVO_TEXTO_NFE").toString();
    // Registration, street, postal code and city come from the property; name, CNPJ and phone
    // remain the supplier's. The letters PR- and the dot vanish from the registration, and the
    // district and number the property lacks are written as "-" and SN.
    EXPECT_EQ(trecho(nota, QStringLiteral("E"), QStringLiteral("H")),
              (QStringList{"E|Metalurgica D Avila Ltda|555666| |", "E02|98765432000110|",
                           "E05|Estrada do Sitio km 4|SN| |-|4115200|Maringa|PR|87002000|1058|BRASIL|1133334444|"}));
}

TEST_F(NFeExport, AnUnreachableFolderFailsWithTheSaveMessage)
{
    // A folder inside the temporary one that is never created, so opening the file for writing
    // fails on any machine.
    const QString inexistente = pasta.filePath(QStringLiteral("nao/existe"));
    exec("UPDATE NORIX_VEN.PARAMETROS SET PASTA_DESTINO_NFE = :1 WHERE CODIGO_EMPRESA = 1", {inexistente});
    session().commit();
    try {
        exporta({1001});
        FAIL() << "the export did not fail";
    } catch (const core::Exception& e) {
        // The message has at least three lines: what failed with the file's name, the advice with
        // the folder, and a cause, which must not be empty but whose wording depends on the
        // system.
        const QStringList partes = e.message().split(CR);
        ASSERT_GE(partes.size(), 3) << e.message().toStdString();
        EXPECT_TRUE(partes[0].startsWith(QStringLiteral(" - Erro ao salvar o arquivo: NFe_501-501_NORIX_DEMO_")));
        EXPECT_EQ(partes[1], QStringLiteral("Verifique se o caminho ") + inexistente + QStringLiteral(" está acessível."));
        EXPECT_FALSE(partes[2].isEmpty());
    }
    // The failure leaves as an exception; no success message or list may have been shown before
    // it.
    EXPECT_TRUE(user.history().empty());
    EXPECT_TRUE(arquivos().isEmpty());
    // What was stored before the file stays.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.ARQUIVO_TEXTO_NFE").toInt(), 1);
}

TEST_F(NFeExport, RefusedRunsTouchNothing)
{
    // A kind outside the seven fails naming the kind.
    for (const char* tipo : {"XX", "ec"}) {
        SCOPED_TRACE(tipo);
        // A valid note is requested in slot 1, so that the refusal can only come from the kind.
        // "ec" fails although "EC" is a kind: the comparison respects upper and lower case.
        TNronf nronf{};
        nronf[1] = 1001;
        try {
            abreJanela().gerarNFe(nronf, 1, QString::fromLatin1(tipo), -1, 1);
            ADD_FAILURE() << "no failure";
        } catch (const core::Exception& e) {
            EXPECT_TRUE(e.message().contains(QLatin1Char('"') + QString::fromLatin1(tipo) + QLatin1Char('"')))
                << e.message().toStdString();
        }
    }
    // The array holds 200 notes: a count outside it is refused before anything is read.
    for (int count : {-1, 201}) {
        SCOPED_TRACE(count);
        TNronf nronf{};
        nronf[1] = 1001;
        try {
            abreJanela().gerarNFe(nronf, count, QStringLiteral("DE"), -1, 1);
            ADD_FAILURE() << "no failure";
        } catch (const core::Exception& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("A exportação NF-e aceita até 200 notas por vez; foram pedidas %1.").arg(count));
        }
    }
    EXPECT_TRUE(arquivos().isEmpty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.ARQUIVO_TEXTO_NFE").toInt(), 0);
    // The lists of requested keys are empty as well, which proves that the refusal comes before
    // the run's first write.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX.CLAUSULA_IN").toInt(), 0);
}

// The note numbers its items across their sources: a reader keeps one item per number.
TEST_F(NFeExport, LivestockItemsComeBeforeTheMaterialsAndTheNoteNumbersThemAll)
{
    // Hung on the same link row as material 77, so one note has items from two tables. It has no
    // product code, and its "I" record shows CFOP5202 in that place, made from the operation code.
    exec("INSERT INTO NORIX_PEC.ITEM_NOTA_DEVOLUCAO (ID_ITEM_NOTA_DEVOLUCAO, ID_ENTRADA_NOTA_DEVOLUCAO, DESCRICAO, "
         "CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, SITUACAO_TRIBUTARIA_ICMS) "
         "VALUES (5, 1, 'Bezerros', 'CB', 3, 1500, 4500, '041')");
    session().commit();
    user.expectMessageContaining(QStringLiteral(" gerado com sucesso!"));
    exporta({1001});
    const QString nota = value("SELECT NFE FROM NORIX_MAT.ARQUIVO_TEXTO_NFE").toString();
    // Only "H" and "I" are collected: the first carries the item's number and the second tells
    // which item it is, so their order shows both the numbering and the sequence of the sources.
    QStringList itens;
    for (const QString& l : nota.split(CR)) {
        if (l.startsWith(QLatin1String("H|")) || l.startsWith(QLatin1String("I|")))
            itens << l;
    }
    EXPECT_EQ(itens, (QStringList{
                         "H|1| |",
                         "I|CFOP5202| |Bezerros| | | |5202|CB|3.0000|1500.0000|4500.00| |CB|3.0000|1500.0000| | | |",
                         "H|2| |",
                         "I|77| |Arruela de pressao|73181600| | |5202|PC|10.0000|2.5000|25.00| |PC|10.0000|2.5000| | | |",
                     }));
}

// Each step that reads or writes fails with its own prefix; the run stops there. The tables go
// one by one, each reaching an earlier step of the run than the one before; the incoming invoices
// lose only the columns the referenced notes read, since the extra text reads the table too.
TEST_F(NFeExport, AFailingStepStopsTheRunWithItsPrefix)
{
    struct Caso {
        const char* tabela;
        const char* prefixo;
        const char* recria;   // what stands in the dropped table's place, if anything
    };
    const Caso casos[] = {
        {"NORIX_MAT.ARQUIVO_TEXTO_NFE", " - Erro ao registro de log: ", nullptr},
        {"NORIX_MAT.MATERIAL", " - Erro ao selecionar os dados do(s) item(ns) da nota: ", nullptr},
        {"NORIX_MAT.NOTA_ENTRADA", " - Erro ao selecionar os dados da(s) nota(s) referenciada(s): ",
         "CREATE TABLE NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA NUMBER(10), CODIGO_EMPRESA NUMBER(5), "
         "CODIGO_FORNECEDOR NUMBER(10))"},
        {"NORIX_FIS.GRUPO_ICMS_CATEGORIA", " - Erro ao selecionar as informações adicionais da nota: ", nullptr},
        {"NORIX_FIN.CIDADE", " - Erro ao selecionar os dados da(s) nota(s): ", nullptr},
    };
    // A dropped table stays away for the cases that follow. A case therefore passes only if its
    // step comes before the ones already broken, and a new case has to be put at its place in this
    // order.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tabela);
        janela.reset();   // its prepared statements would hold the table
        exec(QStringLiteral("DROP TABLE ") + QString::fromLatin1(c.tabela));
        if (c.recria)
            exec(QString::fromLatin1(c.recria));
        try {
            exporta({1001});
            ADD_FAILURE() << "the export did not fail";
        } catch (const core::Exception& e) {
            // The prefix stands on a line of its own and the database's message follows. The size
            // check below makes sure that this cause is not lost.
            const QString prefixo = QString::fromUtf8(c.prefixo) + CR;
            EXPECT_TRUE(e.message().startsWith(prefixo)) << e.message().toStdString();
            EXPECT_GT(e.message().size(), prefixo.size());
        }
    }
    // Checked once for all cases: none of the five failures showed a window or left a file.
    EXPECT_TRUE(user.history().empty());
    EXPECT_TRUE(arquivos().isEmpty());
}

// When the NF-e are produced elsewhere the run only offers their web application.
TEST_F(NFeExport, ProducedElsewhereOffersTheWebApplication)
{
    // Emitter type 1 means the NF-e are produced elsewhere. Not committed here; dadosNFe commits
    // it together with its own rows.
    exec("UPDATE NORIX_VEN.PARAMETROS SET TIPO_EMISSOR = 1, IMPRIME_DANFE_CONFERENCIA = 1 WHERE CODIGO_EMPRESA = 1");
    dadosNFe();
    int previas = 0;
    user.onModal(QStringLiteral("TF_Preview"), [&](ui::TForm&) {
        ++previas;
        return ui::mrCancel;
    });
    struct Caso {
        const char* nome;
        ui::TModalResult resposta;
        QStringList abertos;
    };
    // The address is put together from the parameters' host and port, whose surrounding blanks are
    // gone, and a fixed path.
    const Caso casos[] = {
        {"yes opens the page", ui::mrYes, {QStringLiteral("http://127.0.0.1:8080/norix-nfe/")}},
        {"no leaves it", ui::mrNo, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        user.expectMessage(QStringLiteral("NF-e(s) gerada(s) com sucesso!") + CR + QStringLiteral("Deseja transmití-la(s)?"))
            .withButtons(ui::mbYesNo)
            .answer(c.resposta);
        exporta({1001});
        user.verify();
        // abreJanela emptied the list at the start of this case, so it holds the addresses of this
        // run alone.
        EXPECT_EQ(abertos, c.abertos);
    }
    // The conference preview is shown once per run, whichever answer the user gives to the
    // question.
    EXPECT_EQ(previas, 2);
    EXPECT_TRUE(arquivos().isEmpty());
    // In this mode neither file nor copy is written, and key list 2 is emptied as in a normal run.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.ARQUIVO_TEXTO_NFE").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX.CLAUSULA_IN WHERE CHAVE = 2").toInt(), 0);
}

TEST_F(NFeExport, ProducedElsewhereWithoutNFeDataAsksNothing)
{
    exec("UPDATE NORIX_VEN.PARAMETROS SET TIPO_EMISSOR = 1, IMPRIME_DANFE_CONFERENCIA = 1 WHERE CODIGO_EMPRESA = 1");
    session().commit();
    // -1 tells "the preview never opened" from "it opened without pages", which is the result
    // expected here.
    int paginas = -1;
    user.onModal(QStringLiteral("TF_Preview"), [&](ui::TForm& f) {
        paginas = static_cast<TF_Preview&>(f).ppViewer1->PageCount();
        return ui::mrCancel;
    });
    exporta({1001});
    EXPECT_EQ(paginas, 0);
    // The history holds one entry and it is a modal window, the preview: the question about
    // transmitting was not asked.
    EXPECT_TRUE(user.history().size() == 1 && user.history().front().modalWindow);
    EXPECT_TRUE(abertos.isEmpty());
}

TEST_F(NFeExport, OtherEmitterModesWriteNothing)
{
    exec("UPDATE NORIX_VEN.PARAMETROS SET TIPO_EMISSOR = 3 WHERE CODIGO_EMPRESA = 1");
    // This note has no tax lines and would be listed as not exported in the file-writing mode.
    // Under type 3 even that list has to stay away.
    devolucao(2, 1002, 502, false);
    session().commit();
    exporta({1001, 1002});
    EXPECT_TRUE(user.history().empty());   // neither the file message nor the not-exported list
    EXPECT_TRUE(arquivos().isEmpty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.ARQUIVO_TEXTO_NFE").toInt(), 0);
}

TEST_F(NFeExport, TheConferencePrintShowsTheExportedNotes)
{
    // A small picture drawn in memory and encoded as PNG, so the company has a logo without a file
    // on disk. The print must then contain the image object ppImage1.
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    exec("UPDATE NORIX_FIS.EMPRESA SET LOGOTIPO = :1 WHERE CODIGO_EMPRESA = 1", {png});
    exec("UPDATE NORIX_VEN.PARAMETROS SET IMPRIME_DANFE_CONFERENCIA = 1 WHERE CODIGO_EMPRESA = 1");
    dadosNFe();
    user.expectMessageContaining(QStringLiteral(" gerado com sucesso!"));
    rpt::TPreparedReport paginas;
    // Starts at -1, so that a preview that never opened cannot pass for an empty key list.
    int chaveDoisNaPrevia = -1;
    user.onModal(QStringLiteral("TF_Preview"), [&](ui::TForm& f) {
        auto& previa = static_cast<TF_Preview&>(f);
        EXPECT_EQ(previa.ppViewer1->PageCount(), 1);
        // Copied while the preview is open; the texts are examined after the export has returned.
        paginas = janela->Relatorio->Pages();
        // Key list 2 holds the exported note while the print is showing and is empty once the run
        // is over. Emptying it earlier would take the note away from a report that may still be
        // reading it.
        chaveDoisNaPrevia = value("SELECT COUNT(*) FROM NORIX.CLAUSULA_IN WHERE CHAVE = 2").toInt();
        return ui::mrCancel;
    });
    exporta({1001});
    user.verify();

    EXPECT_EQ(chaveDoisNaPrevia, 1);
    ASSERT_EQ(paginas.size(), 1u);
    const QStringList textos = paginas[0].Texts();
    // The print formats for people and not for the layout: accents and punctuation stay, dates
    // read 10/12/2026 and amounts 1.234,56. "501/1" is the instalment with its number, due on
    // 09/01/2027.
    for (const char* esperado : {"Comercial Exemplo Ltda", "FONE: (44) 3222-1111", "12.345.678/0001-95", "000000501",
                                 "Metalúrgica D'Ávila Ltda", "98.765.432/0001-10", "Rua São João,SN", "10/12/2026",
                                 "PAGAMENTO A PRAZO", "1.234,56", "2", "Arruela de pressão", "10,0000", "2,5000",
                                 "25,00", "501/1", "09/01/2027", "26,25", "Devolução por avaria"}) {
        EXPECT_TRUE(textos.contains(QString::fromUtf8(esperado))) << esperado;
    }
    EXPECT_NE(paginas[0].Find(QStringLiteral("ppImage1")), nullptr);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX.CLAUSULA_IN WHERE CHAVE = 2").toInt(), 0);
}

TEST_F(NFeExport, ItemTaxGroupsFollowTheSituations)
{
    struct Caso {
        const char* nome;
        const char* alteracao;   // SET clause on the item
        QStringList linhas;      // from "N" + TAG_N up to "W"
    };
    // Expected records per tax situation. The ICMS situation picks the "N" record: 00 gives N02,
    // 10 N03, 20 N04, 41 N06 and 60 N08. The item has one situation for PIS and COFINS, so the "S"
    // records mirror the "Q" ones. IPI 50 is written with base and rate, 52 as the bare situation,
    // and no IPI leaves out the "O" records. The "R" records are missing for 07 but present for
    // 05.
    const Caso casos[] = {
        {"without IPI the item goes straight to PIS", "SITUACAO_TRIBUTARIA_IPI = NULL",
         {"N02|0|00|3|25.00|12.00|3.00|", "Q|", "Q02|01|25.00|1.65|0.41|", "R|0.41|", "R02|25.00|1.65|", "S|",
          "S02|01|25.00|7.60|1.90|"}},
        {"PIS 07: bare situation, no R records", "SITUACAO_TRIBUTARIA_IPI = NULL, SITUACAO_TRIBUTARIA_PIS = '07'",
         {"N02|0|00|3|25.00|12.00|3.00|", "Q|", "Q04|07|", "S|", "S04|07|"}},
        {"PIS 99: value, then base and rate", "SITUACAO_TRIBUTARIA_IPI = NULL, SITUACAO_TRIBUTARIA_PIS = '99'",
         {"N02|0|00|3|25.00|12.00|3.00|", "Q|", "Q05|99|0.41|", "Q07|25.00|1.65|", "R|0.41|", "R02|25.00|1.65|", "S|",
          "S05|99|1.90|", "S07|25.00|7.60|"}},
        {"PIS 03: quantity base", "SITUACAO_TRIBUTARIA_IPI = NULL, SITUACAO_TRIBUTARIA_PIS = '03'",
         {"N02|0|00|3|25.00|12.00|3.00|", "Q|", "Q03|03|10.0000| |0.41|", "R|0.41|", "R02|25.00|1.65|", "S|",
          "S03|03|10.0000| |1.90|"}},
        {"PIS 05 not taxed: the situation alone", "SITUACAO_TRIBUTARIA_IPI = NULL, SITUACAO_TRIBUTARIA_PIS = '05'",
         {"N02|0|00|3|25.00|12.00|3.00|", "Q|", "Q04|05|", "R|0.41|", "R02|25.00|1.65|", "S|", "S04|05|"}},
        {"PIS 50: other operations, as 99", "SITUACAO_TRIBUTARIA_IPI = NULL, SITUACAO_TRIBUTARIA_PIS = '50'",
         {"N02|0|00|3|25.00|12.00|3.00|", "Q|", "Q05|50|0.41|", "Q07|25.00|1.65|", "R|0.41|", "R02|25.00|1.65|", "S|",
          "S05|50|1.90|", "S07|25.00|7.60|"}},
        {"ICMS 20 with base reduction", "SITUACAO_TRIBUTARIA_ICMS = '020', REDUCAO_BASE_ICMS = 10",
         {"N04|0|20|3|10.00|25.00|12.00|3.00|", "O| | | | |999|", "O07|50|1.25|", "O10|25.00|5.00|", "Q|",
          "Q02|01|25.00|1.65|0.41|", "R|0.41|", "R02|25.00|1.65|", "S|", "S02|01|25.00|7.60|1.90|"}},
        {"ICMS 10 with tax substitution, IPI 52 untaxed",
         "SITUACAO_TRIBUTARIA_ICMS = '010', BASE_CALCULO_ICMS_ST = 30, ALIQUOTA_ICMS_ST = 18, VALOR_ICMS_ST = 2.4, "
         "SITUACAO_TRIBUTARIA_IPI = '52'",
         {"N03|0|10|3|25.00|12.00|3.00|4| | |30.00|18.00|2.40|", "O| | | | |999|", "O08|52|", "Q|",
          "Q02|01|25.00|1.65|0.41|", "R|0.41|", "R02|25.00|1.65|", "S|", "S02|01|25.00|7.60|1.90|"}},
        {"ICMS 41 by number", "SITUACAO_TRIBUTARIA_ICMS = '041', SITUACAO_TRIBUTARIA_IPI = NULL, SITUACAO_TRIBUTARIA_PIS = '07'",
         {"N06|0|41|", "Q|", "Q04|07|", "S|", "S04|07|"}},
        {"ICMS 60", "SITUACAO_TRIBUTARIA_ICMS = '060', BASE_CALCULO_ICMS_ST = 30, VALOR_ICMS_ST = 2.4, "
                    "SITUACAO_TRIBUTARIA_IPI = NULL, SITUACAO_TRIBUTARIA_PIS = '07'",
         {"N08|0|60|30.00|2.40|", "Q|", "Q04|07|", "S|", "S04|07|"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Returns the item to the fixture's situations and clears the columns some cases fill, so
        // no reduction or substitution value carries over into the next case.
        exec("UPDATE NORIX_MAT.ITEM_NOTA_DEVOLUCAO SET SITUACAO_TRIBUTARIA_ICMS = '000', REDUCAO_BASE_ICMS = NULL, "
             "BASE_CALCULO_ICMS_ST = NULL, ALIQUOTA_ICMS_ST = NULL, VALOR_ICMS_ST = NULL, SITUACAO_TRIBUTARIA_IPI = '50', "
             "SITUACAO_TRIBUTARIA_PIS = '01'");
        exec(QStringLiteral("UPDATE NORIX_MAT.ITEM_NOTA_DEVOLUCAO SET ") + QString::fromLatin1(c.alteracao));
        session().commit();
        user.expectMessageContaining(QStringLiteral(" gerado com sucesso!"));
        exporta({1001});
        user.verify();
        // One row is enough to read without a WHERE clause: every run exports the same note and
        // replaces its copy. The files pile up in the folder, and this test does not look at them.
        const QString nota = value("SELECT NFE FROM NORIX_MAT.ARQUIVO_TEXTO_NFE").toString();
        // mid(1) drops the bare "N" record that opens the piece and is the same in every case.
        EXPECT_EQ(trecho(nota, QStringLiteral("N"), QStringLiteral("W")).mid(1), c.linhas);
    }
}

TEST_F(NFeExport, TransportAndReferencedNotes)
{
    exec("INSERT INTO NORIX_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('87001-000', 10)");
    exec("INSERT INTO NORIX_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, TIPO_PESSOA, CGC, "
         "INSCRICAO_ESTADUAL, ENDERECO, NUMERO, CEP) VALUES (7, 'Transportes Rápidos', 'J', '11.222.333/0001-81', "
         "'ISENTO', 'Rua A', '10', '87001-000')");
    exec("INSERT INTO NORIX_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('87002-000', 10)");
    exec("INSERT INTO NORIX_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, INSCRICAO_ESTADUAL, ENDERECO, CEP) "
         "VALUES (4, 'Fazenda Boa Vista', 'PR-555.666', 'Estrada do Sítio km 4', '87002-000')");
    session().commit();
    struct Caso {
        const char* nome;
        const char* devolucao;   // SET clause on the return
        const char* fornecedor;  // SET clause on the supplier
        QString entrada;         // SET clause on the incoming invoice
        QStringList linhas;      // "B13"/"B14" and "X" to "X04"/"X05"
    };
    // The carrier is the one named on the return; without it, the issuer when the freight type is
    // C and the supplier when it is F. "X" is 0 in the issuer's case and 1 in the others. A legal
    // person is closed by X04 and a natural one by X05, and the registration ISENTO is written as
    // blank. A key that is NULL or a single blank leads to B14, where 2611 is the year and month
    // of the incoming invoice.
    const Caso casos[] = {
        {"own carrier, registration ISENTO", "SEQUENCIAL_TRANSPORTADORA = 7", "TIPO_PESSOA = 'J'",
         QStringLiteral("CHAVE_ACESSO_NFE = NULL"),
         {"B14|35|2611|98765432000110|01|1|1234|", "X|1|", "X03|Transportes Rapidos| |Rua A 10|PR|Maringa|",
          "X04|11222333000181|"}},
        {"freight by the issuer without carrier", "TIPO_FRETE = 'C'", "TIPO_PESSOA = 'J'", QStringLiteral("CHAVE_ACESSO_NFE = ' '"),
         {"B14|35|2611|98765432000110|01|1|1234|", "X|0|",
          "X03|Comercial Exemplo Ltda|9012345678|Av. Brasil 100|PR|Maringa|", "X04|12345678000195|"}},
        {"a natural-person supplier carries", "TIPO_FRETE = 'F'", "TIPO_PESSOA = 'F', CGC = '123.456.789-09'",
         "CHAVE_ACESSO_NFE = '" + chaveReferenciada + "'",
         {"B13|" + chaveReferenciada + "|", "X|1|", "X03|Metalurgica D Avila Ltda| |Rua Sao Joao|SP|Sao Paulo|",
          "X05|12345678909|"}},
        // The recipient carries as the "E05" record shows it: at its rural property.
        {"a supplier at his rural property carries", "ID_PROPRIEDADE_RURAL = 4",
         "TIPO_PESSOA = 'J', CGC = '98.765.432/0001-10'",
         "CHAVE_ACESSO_NFE = '" + chaveReferenciada + "'",
         {"B13|" + chaveReferenciada + "|", "X|1|", "X03|Metalurgica D Avila Ltda|555666|Estrada do Sitio km 4|PR|Maringa|",
          "X04|98765432000110|"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The return is reset before each case. The supplier is not: the third case gives him a
        // CPF and the fourth puts the CNPJ back in its own clause, so the order of these cases
        // matters.
        exec("UPDATE NORIX_MAT.NOTA_DEVOLUCAO SET SEQUENCIAL_TRANSPORTADORA = NULL, TIPO_FRETE = 'F', "
             "ID_PROPRIEDADE_RURAL = NULL");
        exec(QStringLiteral("UPDATE NORIX_MAT.NOTA_DEVOLUCAO SET ") + QString::fromLatin1(c.devolucao));
        exec(QStringLiteral("UPDATE NORIX_MAT.FORNECEDOR SET ") + QString::fromLatin1(c.fornecedor));
        exec(QStringLiteral("UPDATE NORIX_MAT.NOTA_ENTRADA SET ") + c.entrada);
        session().commit();
        user.expectMessageContaining(QStringLiteral(" gerado com sucesso!"));
        exporta({1001});
        user.verify();
        const QString nota = value("SELECT NFE FROM NORIX_MAT.ARQUIVO_TEXTO_NFE").toString();
        // The expected list begins with the reference record, so its name tells whether to look
        // for "B13" or "B14"; both end where the issuer's "C" begins.
        const QStringList referencias = trecho(nota, c.linhas.first().section('|', 0, 0), QStringLiteral("C"));
        // Stops before X18, the vehicle's record, which these cases do not examine.
        const QStringList transporte = trecho(nota, QStringLiteral("X"), QStringLiteral("X18"));
        EXPECT_EQ(referencias + transporte, c.linhas);
    }
}

// The same fixture under a database user whose name contains a colon, a character that Windows
// does not accept in file names.
class NFeExportUsuario : public NFeExport {
protected:
    void SetUp() override { prepara(QStringLiteral("NORIX:DEMO")); }
};

// The user's name is part of the file name, so NORIX:DEMO must appear there as NORIXDEMO, with the
// colon taken out and nothing put in its place.
TEST_F(NFeExportUsuario, AColonInTheUserNameLeavesTheFileName)
{
    user.expectMessageContaining(QStringLiteral(" gerado com sucesso!"));
    exporta({1001});
    ASSERT_EQ(arquivos().size(), 1);
    EXPECT_TRUE(arquivos().first().startsWith(QStringLiteral("NFe_501-501_NORIXDEMO_"))) << arquivos().first().toStdString();
}

} // namespace

namespace {

// The other kinds of note, each checked byte for byte against its golden file.
class NFeExportTipos : public NFeExport {
protected:
    // Runs the export for one kind and returns the file's bytes. It expects the success message
    // and exactly one file in the folder, so a test that calls it repeatedly has to remove the
    // earlier file first. A check that ends the function cannot be used here, since googletest
    // allows those in void functions only; with no file the result is empty.
    QByteArray exportaTipo(const QString& tipo, std::initializer_list<int> notas)
    {
        TNronf nronf{};
        int count = 0;
        for (int n : notas)
            nronf[std::size_t(++count)] = n;
        user.expectMessageContaining(QStringLiteral(" gerado com sucesso!"));
        abreJanela().gerarNFe(nronf, count, tipo, -1, 1);
        user.verify();
        const QStringList nomes = arquivos();
        EXPECT_EQ(nomes.size(), 1);
        return nomes.isEmpty() ? QByteArray() : conteudo(nomes.first());
    }
    // Compares with a file of the golden folder byte for byte, so blanks, separators and encoding
    // count too. The date stamp does not disturb this, as it is in the file's name and not in its
    // text.
    static void confere(const QByteArray& bytes, const QString& arquivo)
    {
        const QString caminho = QStringLiteral(NORIX_EDOC_GOLDEN_DIR "/") + arquivo;
        // With this variable set, the golden file is first rewritten with the current output, and
        // the comparison then always succeeds. The result must be read through before it is kept.
        // The writing QFile ends with this block, so its data is on disk before the file is opened
        // again.
        if (qEnvironmentVariableIsSet("NORIX_GRAVA_GOLDEN")) {
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
        EXPECT_EQ(bytes, f.readAll()) << arquivo.toStdString();
        EXPECT_FALSE(bytes.contains('\n'));
    }

    // An incoming supply note of supplier 500 (its entity 900), carried by a carrier with its own
    // truck; material 77 bought in, ICMS 12% with 10% reduction, PIS and COFINS 50.
    void entradaSuprimento()
    {
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CPF_CNPJ) "
             "VALUES (900, 900, 'Metalúrgica D''Ávila Ltda - Filial Paulista', '98765432000110')");
        // Gives the supplier an entity and a street number. The calls below build on each other:
        // faturamento calls devolucaoCliente, which calls this method, so a test calls the topmost
        // one it needs and calls it once, since the ids are fixed.
        exec("UPDATE NORIX_MAT.FORNECEDOR SET ID_ENTIDADE = 900, NUMERO = '55' WHERE CODIGO_FORNECEDOR = 500");
        exec("INSERT INTO NORIX_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO) VALUES (7, '55')");
        exec("INSERT INTO NORIX_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, "
             "ID_MODELO_DOCUMENTO_EFD) VALUES (12, 'Entrada de suprimentos', 7)");
        exec("INSERT INTO NORIX_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO) "
             "VALUES (1102, 'Compra para comercialização', 'E')");
        exec("INSERT INTO NORIX_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, TIPO_PESSOA, CGC, "
             "INSCRICAO_ESTADUAL, ENDERECO, NUMERO, CEP, PLACA_VEICULO, UF_PLACA) VALUES (31, 'Transportes Rápidos', "
             "'J', '33.444.555/0001-66', 'ISENTO', 'Rua A', '10', '87000-000', 'XYZ-9A87', 'PR')");
        // The total of 104.50 is made of the goods at 100, IPI of 2.50 and the 2.00 of extra
        // expenses.
        exec("INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, "
             "CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA, VALOR_TOTAL, "
             "SEQUENCIAL_TRANSPORTADORA, TIPO_FRETE, ESPECIE_VOLUME, PESO_LIQUIDO, PESO_BRUTO, DESPESAS_ACESSORIAS, "
             "OBSERVACAO, OBSERVACOES_ADICIONAIS) VALUES (3101, 1, 7702, '2', 500, TO_DATE('2026-12-14', 'YYYY-MM-DD'), "
             "TO_DATE('2026-12-15', 'YYYY-MM-DD'), 12, 104.5, 31, 'F', 'Palete', 40, 42.5, 2, "
             "'Recebido com atraso', 'Pedido de compra 88')");
        // 40 pieces at 2.50 make 100. The reduction of 10% leaves an ICMS base of 90, and 12% of
        // it is 10.80, as in the tax line below. IPI, PIS and COFINS are taken on the full 100:
        // 2.50, 1.65 and 7.60.
        exec("INSERT INTO NORIX_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
             "QUANTIDADE, VALOR_UNITARIO_ITEM, VALOR_TOTAL, ICMS, REDUCAO_ICMS, IPI, VALOR_IPI, VALOR_FRETE, "
             "VALOR_DESCONTO, CODIGO_SITUACAO_TRIBUTARIA, CODIGO_UNIDADE_MEDIDA, SITUACAO_TRIBUTARIA_PIS, "
             "CODIGO_NATUREZA_OPERACAO, SITUACAO_TRIBUTARIA_IPI, ALIQUOTA_PIS, VALOR_PIS, ALIQUOTA_COFINS, VALOR_COFINS) "
             "VALUES (1, 3101, 77, 40, 2.5, 100, 12, 10, 2.5, 2.5, 0, 0, '020', 'UN', '50', 1102, '00', 1.65, 1.65, "
             "7.6, 7.6)");
        exec("INSERT INTO NORIX_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
             "CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO) "
             "VALUES (1, 3101, 1102, 1, 90, 12, 10.8)");
        exec("INSERT INTO NORIX_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
             "CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO) "
             "VALUES (2, 3101, 1102, 2, 100, 2.5, 2.5)");
        session().commit();
    }

    // Customer 100 of São Paulo returns part of outgoing note 1001 by incoming note 3201, brought
    // back by carrier 31; the ICMS group of the returned product has a remark for its region.
    void devolucaoCliente()
    {
        entradaSuprimento();
        // Gives carrier 31, created by entradaSuprimento, an entity with the same CNPJ, and links
        // the two.
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CPF_CNPJ) "
             "VALUES (731, 731, 'Transportes Rápidos', '33444555000166')");
        exec("UPDATE NORIX_VEN.TRANSPORTADORA SET ID_ENTIDADE = 731 WHERE SEQUENCIAL_TRANSPORTADORA = 31");
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (100, 100, 'Loja São Bento')");
        exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF, CGC, ID_ENTIDADE, TIPO_PESSOA, "
             "INSCRICAO_ESTADUAL, ENDERECO, NUMERO, BAIRRO, CEP, TELEFONE) VALUES (100, 'Loja São Bento Ltda', 'SP', "
             "'11.222.333/0001-81', 100, 'J', '111.222.333.444', 'Av. Paulista', '1000', 'Bela Vista', '01001-000', "
             "'(11) 2222-3333')");
        // The outgoing note receives the key that the return will refer to. The same row 9001 is
        // linked to the sales invoice in avulsa.
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET CHAVE_ACESSO = :1 WHERE ID_NOTA_FISCAL = 9001", {chave});
        // Category 40 together with the customer's region 3 leads to the remark of the product's
        // ICMS group, as it does for the purchase return.
        exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SEQUENCIAL_CATEGORIA_PEDIDO = 40 WHERE SEQUENCIAL_NOTA_SAIDA = 1001");
        exec("INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, "
             "CODIGO_CLIENTE, DATA_EMISSAO, DATA_ENTRADA, VALOR_TOTAL, ESPECIE_VOLUME, PESO_LIQUIDO, PESO_BRUTO, "
             "OBSERVACAO, OBSERVACOES_ADICIONAIS) VALUES (3201, 1, 7801, '1', 100, TO_DATE('2026-12-16', 'YYYY-MM-DD'), "
             "TO_DATE('2026-12-16', 'YYYY-MM-DD'), 25, 'Caixa', 10, 11, 'Mercadoria com defeito', 'Devolução parcial')");
        // The return itself carries the carrier and freight type, which the incoming note of this
        // customer leaves open; the next row names the outgoing note that is coming back.
        exec("INSERT INTO NORIX_VEN.DEVOLUCAO_CLIENTE (ID_DEVOLUCAO_CLIENTE, SEQUENCIAL_NOTA_ENTRADA, CODIGO_CLIENTE, "
             "SEQUENCIAL_TRANSPORTADORA, TIPO_FRETE) VALUES (1, 3201, 100, 31, 'F')");
        exec("INSERT INTO NORIX_VEN.DEVOLUCAO_CLIENTE_NOTA (ID_DEVOLUCAO_CLIENTE, SEQUENCIAL_NOTA_SAIDA) VALUES (1, 1001)");
        // Half of nothing is taxed differently here: 10 pieces at 2.50 make 25, ICMS at 12% is 3
        // as in the tax line below, and PIS situation 07 carries no amounts.
        exec("INSERT INTO NORIX_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
             "QUANTIDADE, VALOR_UNITARIO_ITEM, VALOR_TOTAL, ICMS, CODIGO_SITUACAO_TRIBUTARIA, CODIGO_UNIDADE_MEDIDA, "
             "SITUACAO_TRIBUTARIA_PIS, CODIGO_NATUREZA_OPERACAO) VALUES (2, 3201, 77, 10, 2.5, 25, 12, '000', 'PC', "
             "'07', 1202)");
        exec("INSERT INTO NORIX_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO) "
             "VALUES (1202, 'Devolução de venda', 'E')");
        exec("INSERT INTO NORIX_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
             "CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO) "
             "VALUES (3, 3201, 1202, 1, 25, 12, 3)");
        session().commit();
    }
    // Sales invoice 1101 (number 601) of order 6001 on load 70 to customer 100, delivered at
    // another address, paid in two instalments; the configuration recovers IPI.
    void faturamento()
    {
        devolucaoCliente();
        // No WHERE clause: the fixture has a parameter row for one company. The freight display
        // switched on here is what puts the order's 1,250.50 into the additional information.
        exec("UPDATE NORIX_VEN.PARAMETROS SET RECUPERA_IPI = 1, EXIBE_VALOR_FRETE_NFE = 1");
        exec("INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO) VALUES (40, 'Venda')");
        exec("INSERT INTO NORIX_VEN.CONDICAO_PAGAMENTO (SEQUENCIAL_CONDICAO_PAGAMENTO, DESCRICAO, TIPO_CONDICAO) "
             "VALUES (3, '30/60 dias', 1)");
        exec("INSERT INTO NORIX_VEN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, ENDERECO, NUMERO, BAIRRO, CEP) "
             "VALUES (5, 100, 'Rua do Depósito', '7', 'Brás', '01001-000')");
        exec("INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, DATA_SAIDA, PLACA_VEICULO, NUMERO_LACRE, "
             "SEQUENCIAL_TRANSPORTADORA) VALUES (70, 1, TO_DATE('2026-12-18', 'YYYY-MM-DD'), 'XYZ-9A87', 'L-5521', 31)");
        // The order joins the pieces of a sale: load 70, category 40, payment condition 3,
        // delivery place 5, and the freight, loading sequence and remark that later appear in the
        // note's text.
        exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, "
             "SEQUENCIAL_CATEGORIA_PEDIDO, SEQUENCIAL_CONDICAO_PAGAMENTO, SEQUENCIAL_LOCAL_ENTREGA, VALOR_FRETE, "
             "ORDEM_CARREGAMENTO, OBSERVACAO_NOTA) VALUES (6001, '6001', 1, 70, 40, 3, 5, 1250.5, 2, 'Entregar pela manhã')");
        exec("UPDATE NORIX_VEN.PRODUTO SET CODIGO_PRODUTO = 'ARR-77', DESCRICAO = 'Arruela', DESCRICAO_FATURAMENTO = "
             "'Arruela de pressão zincada', ID_CLASSIFICACAO_FISCAL = 1, CODIGO_UNIDADE_MEDIDA = 'PC' "
             "WHERE SEQUENCIAL_PRODUTO = 1");
        // The products' 180 plus IPI of 9 give the total of 189, which the two titles further down
        // split into 94.50 each.
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, CODIGO_CLIENTE, "
             "SEQUENCIAL_PEDIDO, DATA_EMISSAO, TOTAL_PRODUTOS, VALOR_TOTAL, TIPO_FRETE, QUANTIDADE_VOLUMES, ESPECIE_VOLUMES, "
             "PESO_LIQUIDO, PESO_BRUTO, OBSERVACOES, OBSERVACOES_CORPO) VALUES (1101, 1, 601, '1', 100, 6001, "
             "TO_DATE('2026-12-17', 'YYYY-MM-DD'), 180, 189, 'C', 3, 'Caixa', 30, 31.5, 'Pedido 6001', "
             "'Mercadoria conferida')");
        // 40 units at 5 make 200, and the 10% discount leaves 180. On that base ICMS at 12% is
        // 21.60, IPI at 5% is 9, PIS at 1.65% is 2.97 and COFINS at 7.6% is 13.68.
        exec("INSERT INTO NORIX_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA, "
             "SEQUENCIAL_PRODUTO, TIPO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, PERCENTUAL_DESCONTO, "
             "CODIGO_NATUREZA_OPERACAO, SITUACAO_TRIBUTARIA_ICMS, BASE_ICMS, ALIQUOTA_ICMS, VALOR_ICMS, "
             "SITUACAO_TRIBUTARIA_IPI, BASE_IPI, ALIQUOTA_IPI, VALOR_IPI, SITUACAO_TRIBUTARIA_PIS, ALIQUOTA_PIS, "
             "VALOR_PIS, ALIQUOTA_COFINS, VALOR_COFINS) VALUES (1, 1101, 1, 'U', 40, 5, 10, 6102, '000', 180, 12, "
             "21.6, '50', 180, 5, 9, '01', 1.65, 2.97, 7.6, 13.68)");
        exec("INSERT INTO NORIX_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO) "
             "VALUES (6102, 'Venda de mercadoria', 'S')");
        int seq = 20;
        // Tax type n takes amount n - 1 of the list, with ids 21 to 24. The rate stored is 1 for
        // all four and does not match the amounts, so a text showing "Aliq.: 1,00" was read from
        // these lines and not from the item.
        for (int tipo : {1, 2, 3, 4})
            exec("INSERT INTO NORIX_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA, "
                 "CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, "
                 "IMPOSTO_DEBITADO) VALUES (:1, 1101, 6102, :2, 1, 180, 1, :3)",
                 {++seq, tipo, QList<double>{21.6, 9, 2.97, 13.68}[tipo - 1]});
        exec("INSERT INTO NORIX_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, RAZAO_SOCIAL) VALUES (30, 'Representações Sul')");
        // The two instalments are tied to the sale in different ways. The first names the invoice
        // itself.
        exec("INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, SEQUENCIAL_NOTA_SAIDA, "
             "NUMERO_TITULO, CODIGO_CLIENTE, CODIGO_REPRESENTANTE, DATA_VENCIMENTO, VALOR) VALUES (1, 1, 1101, '601-1', "
             "100, 30, TO_DATE('2027-01-16', 'YYYY-MM-DD'), 94.5)");
        exec("INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO, "
             "CODIGO_CLIENTE, CODIGO_REPRESENTANTE, DATA_VENCIMENTO, VALOR) VALUES (2, 1, '601-2', 100, 30, "
             "TO_DATE('2027-02-15', 'YYYY-MM-DD'), 94.5)");
        // The second title has no invoice of its own. It is found through this row, which gives 0
        // as the invoice and names order 6001, so both ways of finding an instalment are covered.
        exec("INSERT INTO NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA, "
             "SEQUENCIAL_PEDIDO) VALUES (2, 0, 6001)");
        session().commit();
    }
    // Stand-alone note 1201 (number 611): a price complement of sales invoice 601 to customer 100,
    // one item, one instalment.
    void avulsa()
    {
        // Builds on faturamento, which must run first: it links sales invoice 1101 to NF-e row
        // 9001, whose key the complement can then refer to.
        exec("UPDATE NORIX_MAT.NOTA_SAIDA SET ID_NOTA_FISCAL = 9001 WHERE SEQUENCIAL_NOTA_SAIDA = 1101");
        // The category's NOTA_COMPLEMENTO flag marks the note as a complement; the note below uses
        // this category and names invoice 1101 as the one it completes.
        exec("INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, NOTA_COMPLEMENTO) "
             "VALUES (41, 'Complemento de preço', 1)");
        // 20 of products plus 10 of freight give the total of 30, which the single title below
        // repeats.
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, CODIGO_CLIENTE, "
             "SEQUENCIAL_CATEGORIA_PEDIDO, SEQUENCIAL_CONDICAO_PAGAMENTO, DATA_EMISSAO, TOTAL_PRODUTOS, VALOR_TOTAL, "
             "TIPO_FRETE, FRETE, SEQUENCIAL_NOTA_COMPLEMENTADA, OBSERVACOES, OBSERVACOES_ADICIONAIS) VALUES (1201, 1, 611, "
             "'1', 100, 41, 3, TO_DATE('2026-12-19', 'YYYY-MM-DD'), 20, 30, 'F', 10, 1101, 'Complemento', "
             "'Diferença de preço')");
        exec("INSERT INTO NORIX_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, CODIGO_MATERIAL, "
             "CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, "
             "SITUACAO_TRIBUTARIA_PIS) VALUES (1, 1201, 77, 6102, '041', 1, 20, 20, '07')");
        // A tax line with zero amounts: the item is in situation 041 and owes no ICMS, but the
        // line itself exists.
        exec("INSERT INTO NORIX_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA, "
             "CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_DEBITADO) "
             "VALUES (98, 1201, 6102, 1, 1, 0, 0, 0)");
        exec("INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, SEQUENCIAL_NOTA_SAIDA, "
             "NUMERO_TITULO, CODIGO_CLIENTE, CODIGO_REPRESENTANTE, DATA_VENCIMENTO, VALOR) VALUES (3, 1, 1201, '611-1', "
             "100, 30, TO_DATE('2027-01-18', 'YYYY-MM-DD'), 30)");
        session().commit();
    }
    // The further pieces of a sales invoice's additional information: a sale to a public body, a
    // remark on the ICMS tax line, the load's driver, the company among those that print their
    // inspection number (with a producer name of its own), a fiscal guideline price above the
    // item's unit price, the customer's SUFRAMA registration valid on the issue date, a fiscal seal
    // in use, and the order's freight ICMS rate.
    void pecasTextoAdicional()
    {
        // Builds on faturamento: most statements here update rows that it inserted, and would
        // change nothing without them.
        exec("UPDATE NORIX_VEN.CATEGORIA_PEDIDO SET VENDA_ORGAO_PUBLICO = 1 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 40");
        // Longer than the text allows: the expected sentence shows its first twenty characters,
        // "ICMS do destino conf".
        exec("UPDATE NORIX_FIS.TRIBUTACAO_SAIDA SET OBSERVACOES = 'ICMS do destino conforme convênio' "
             "WHERE SEQUENCIAL_NOTA_SAIDA = 1101 AND CODIGO_TIPO_IMPOSTO = 1");
        exec("UPDATE NORIX_VEN.ROMANEIO SET MOTORISTA = 'José da Silva' WHERE SEQUENCIAL_ROMANEIO = 70");
        exec("UPDATE NORIX_FIS.EMPRESA SET SIF = '1234' WHERE CODIGO_EMPRESA = 1");
        // The table is emptied first, so the inserted row is the one configuration there is.
        exec("DELETE NORIX.CONFIG_NORIX");
        // Companies are separated by ";" and may be followed by "=" and a producer name. Here
        // company 3 stands alone and company 1 has a name.
        exec("INSERT INTO NORIX.CONFIG_NORIX (EMPRESAS_SIF_NFE) VALUES ('3;1=FRIGORÍFICO BOM BOI')");
        exec("INSERT INTO NORIX_FIN.PARAMETROS (CODIGO_EMPRESA, TABELA_PAUTA) VALUES (1, 9)");
        exec("INSERT INTO NORIX_VEN.TABELA_PRECO (SEQUENCIAL_TABELA_PRECO, NUMERO_TABELA, DESCRICAO) "
             "VALUES (9, 9, 'Pauta fiscal')");
        // The guideline price of 5.50 is above the item's unit price of 5, which brings the
        // guideline sentence into the item's "H" record.
        exec("INSERT INTO NORIX_VEN.ITEM_PRECO (SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, PRECO_MINIMO, "
             "PRECO_LIBERADO) VALUES (9, 1, 5.5, 4.8)");
        exec("UPDATE NORIX_VEN.CATEGORIA_PEDIDO SET VALIDA_SUFRAMA = 1 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 40");
        exec("UPDATE NORIX_FIN.CLIENTE SET SUFRAMA = '123456789', VALIDADE_SUFRAMA = TO_DATE('2027-06-30', 'YYYY-MM-DD') "
             "WHERE CODIGO_CLIENTE = 100");
        exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_SELO_FISCAL = 1");
        exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SELO_FISCAL = 'SF-777' WHERE SEQUENCIAL_NOTA_SAIDA = 1101");
        // Has an effect only when the category also calculates ICMS on freight, which one case of
        // the table switches on.
        exec("UPDATE NORIX_VEN.PEDIDO SET ALIQUOTA_ICMS_FRETE = 12 WHERE SEQUENCIAL_PEDIDO = 6001");
        session().commit();
    }
    // Puts back what a case of the pieces' table switched off.
    void repoePecas()
    {
        // Covers the columns that the cases below change. A new case that alters another column
        // needs its value restored here, or the cases after it inherit the change.
        exec("UPDATE NORIX_VEN.CATEGORIA_PEDIDO SET VENDA_ORGAO_PUBLICO = 1, CALCULA_ICMS_FRETE = NULL, "
             "CATEGORIA_SEROSA = NULL WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 40");
        exec("UPDATE NORIX.CONFIG_NORIX SET EMPRESAS_SIF_NFE = '3;1=FRIGORÍFICO BOM BOI'");
        exec("UPDATE NORIX_FIS.EMPRESA SET SIF = '1234' WHERE CODIGO_EMPRESA = 1");
        exec("UPDATE NORIX_VEN.ITEM_PRECO SET PRECO_MINIMO = 5.5");
        exec("UPDATE NORIX_VEN.ROMANEIO SET MOTORISTA = 'José da Silva' WHERE SEQUENCIAL_ROMANEIO = 70");
        exec("UPDATE NORIX_FIN.CLIENTE SET VALIDADE_SUFRAMA = TO_DATE('2027-06-30', 'YYYY-MM-DD') WHERE CODIGO_CLIENTE = 100");
        exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_SELO_FISCAL = 1");
        session().commit();
    }
};

TEST_F(NFeExportTipos, IncomingSupplyNote)
{
    entradaSuprimento();
    // Incoming notes go through the same gerarNFe; only the kind and the meaning of the numbers
    // change, here the sequence number of an incoming note.
    confere(exportaTipo(QStringLiteral("ES"), {3101}), QStringLiteral("nfe_texto_ES.txt"));
    // Its copy goes to the incoming notes' table, not the outgoing one.
    EXPECT_TRUE(value("SELECT NFE FROM NORIX_MAT.ARQUIVO_TEXTO_NFE_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 3101")
                    .toString().startsWith(QStringLiteral("NOTA FISCAL|1|") + CR + QStringLiteral("A|2.00|NFe41")));
    // The outgoing table is checked as well, so a copy written to both places would be noticed.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.ARQUIVO_TEXTO_NFE").toInt(), 0);
}

} // namespace

namespace {

TEST_F(NFeExportTipos, CustomerReturn)
{
    devolucaoCliente();
    // The number is that of the incoming note by which the goods come back, not of the outgoing
    // note they were sold on.
    confere(exportaTipo(QStringLiteral("DS"), {3201}), QStringLiteral("nfe_texto_DS.txt"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.ARQUIVO_TEXTO_NFE_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 3201").toInt(), 1);
}

} // namespace

namespace {

TEST_F(NFeExportTipos, SalesInvoiceOfALoad)
{
    faturamento();
    pecasTextoAdicional();
    // The golden file is made with all the additional pieces in place; the next test starts from
    // the same rows and takes the pieces away one by one.
    confere(exportaTipo(QStringLiteral("F"), {1101}), QStringLiteral("nfe_texto_F.txt"));
}

// Each piece of a sales invoice's additional information switched off in turn, from the golden
// file's fixture: what the item's "H" record and the "Z" record then read.
TEST_F(NFeExportTipos, SalesInvoiceAdditionalInformationPieces)
{
    faturamento();
    pecasTextoAdicional();
    const QString sif = QStringLiteral("MERCADORIA PRODUZIDA POR FRIGORIFICO BOM BOI SIF 1234. ");
    const QString sifRazao = QStringLiteral("MERCADORIA PRODUZIDA POR Comercial Exemplo Ltda SIF 1234. ");
    // The constants hold the pieces in the order in which "Z" joins them. Each ends in its own
    // blank, so a piece can be left out without touching its neighbours.
    const QString corpo = QStringLiteral("Romaneio: 70. Nro pedido: 6001. Seq.: 2. Motorista: Jose da Silva. Valor frete: "
                                         "1.250,50. Nro lacre: L-5521. Mercadoria conferida. Cadastro SUFRAMA nro: "
                                         "123456789 Validade: 30/06/2027. Esta NF-e acompanha selo fiscal nro. SF-777. "
                                         "Entregar pela manha. ");
    // Takes the place of the freight amount when ICMS on freight is calculated: 12% of 1,250.50 is
    // 150.06. The double blank belongs to the expected text.
    const QString freteIcms = QStringLiteral("1.250,50.  Base Calculo Frete: 1.250,50 Valor ICMS frete: 150,06 Aliq.: 12,00. ");
    const QString publico = QStringLiteral("VALOR DO ICMS DESCONTADO R$ 21,60 ");
    // Three sentences for four tax lines: IPI is not among them. The rate of 1,00 and the
    // shortened remark come from the stored tax lines.
    const QString tributos = QStringLiteral(
        "Nat. Op.: 6102 Base Calc. Prod.: 180,00 Valor ICMS Prod.: 21,60 Aliq.: 1,00 ICMS do destino conf;  "
        "Nat. Op.: 6102 Base Calc. Prod.: 180,00 Valor PIS Prod.: 2,97 Aliq.: 1,00;  "
        "Nat. Op.: 6102 Base Calc. Prod.: 180,00 Valor COFINS Prod.: 13,68 Aliq.: 1,00;  ");
    const QString grupo = QStringLiteral("ICMS conforme RICMS ");
    // Prices here have a decimal point, unlike the amounts in the "Z" record.
    const QString pauta = QStringLiteral("H|1|Pauta Fiscal: Prod.: ARR-77 Valor Pauta: 5.50.|");
    struct Caso {
        const char* nome;
        const char* alteracao;
        QString h;
        QString z;
    };
    // The edge values are deliberate inputs: "3; 1" still finds company 1 despite the blank and
    // falls back to its registered name, "3;11" must not be taken for company 1, a guideline equal
    // to the price prints nothing, a registration ending on the 16th is too old for an issue on
    // the 17th, and a driver of one blank counts as none.
    const Caso casos[] = {
        {"all pieces", nullptr, pauta, "Z|Pedido 6001|" + sif + corpo + publico + tributos + grupo + "|"},
        {"not a public body", "UPDATE NORIX_VEN.CATEGORIA_PEDIDO SET VENDA_ORGAO_PUBLICO = 0", pauta,
         "Z|Pedido 6001|" + sif + corpo + tributos + grupo + "|"},
        {"ICMS on freight: its sentence instead of the tax lines",
         "UPDATE NORIX_VEN.CATEGORIA_PEDIDO SET CALCULA_ICMS_FRETE = 1", pauta,
         "Z|Pedido 6001|" + sif + QString(corpo).replace(QStringLiteral("1.250,50. "), freteIcms) + publico + grupo + "|"},
        {"flagged category: no tax lines", "UPDATE NORIX_VEN.CATEGORIA_PEDIDO SET CATEGORIA_SEROSA = 1", pauta,
         "Z|Pedido 6001|" + sif + corpo + publico + grupo + "|"},
        {"listed without a producer name", "UPDATE NORIX.CONFIG_NORIX SET EMPRESAS_SIF_NFE = '3; 1'", pauta,
         "Z|Pedido 6001|" + sifRazao + corpo + publico + tributos + grupo + "|"},
        {"company not listed", "UPDATE NORIX.CONFIG_NORIX SET EMPRESAS_SIF_NFE = '3;11'", pauta,
         "Z|Pedido 6001|" + corpo + publico + tributos + grupo + "|"},
        {"company without inspection number", "UPDATE NORIX_FIS.EMPRESA SET SIF = NULL", pauta,
         "Z|Pedido 6001|" + corpo + publico + tributos + grupo + "|"},
        {"price at the guideline", "UPDATE NORIX_VEN.ITEM_PRECO SET PRECO_MINIMO = 5", QStringLiteral("H|1| |"),
         "Z|Pedido 6001|" + sif + corpo + publico + tributos + grupo + "|"},
        {"SUFRAMA registration expired before the issue",
         "UPDATE NORIX_FIN.CLIENTE SET VALIDADE_SUFRAMA = TO_DATE('2026-12-16', 'YYYY-MM-DD')", pauta,
         "Z|Pedido 6001|" + sif + QString(corpo).remove(QStringLiteral("Cadastro SUFRAMA nro: 123456789 Validade: 30/06/2027. "))
             + publico + tributos + grupo + "|"},
        {"fiscal seal not in use", "UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_SELO_FISCAL = 0", pauta,
         "Z|Pedido 6001|" + sif + QString(corpo).remove(QStringLiteral("Esta NF-e acompanha selo fiscal nro. SF-777. "))
             + publico + tributos + grupo + "|"},
        {"no driver", "UPDATE NORIX_VEN.ROMANEIO SET MOTORISTA = ' '", pauta,
         "Z|Pedido 6001|" + sif + QString(corpo).remove(QStringLiteral("Motorista: Jose da Silva. ")) + publico
             + tributos + grupo + "|"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The first case has no statement and checks the full text.
        if (c.alteracao)
            exec(QString::fromLatin1(c.alteracao));
        session().commit();
        for (const QString& f : arquivos())
            QFile::remove(QDir(pasta.path()).filePath(f));
        const QStringList linhas = QString::fromLatin1(exportaTipo(QStringLiteral("F"), {1101})).split(CR);
        // The item's record may stand anywhere in the file; the message prints all lines, so a
        // mismatch can be seen at once.
        EXPECT_TRUE(linhas.contains(c.h)) << linhas.join(u'\n').toStdString();
        // The text ends in a carriage return, so split leaves an empty last element and the "Z"
        // record is the one before it.
        EXPECT_EQ(linhas.value(linhas.size() - 2), c.z);
        // Not committed separately: repoePecas commits, and each case changes just one thing.
        repoePecas();
    }
}

// An issuer in agribusiness sends a sales invoice or a stand-alone note whose order names a rural
// property, or takes back goods on a note of a rural property: the property's registration,
// completed as a legal person's, and its address replace the customer's; name and CNPJ stay the
// customer's. Another issuer keeps the customer's own.
TEST_F(NFeExportTipos, RuralPropertyOfAnAgribusinessIssuer)
{
    faturamento();
    avulsa();
    // Ties the stand-alone note to order 6001, through which it reaches the rural property; the
    // sales invoice uses the same order.
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SEQUENCIAL_PEDIDO = 6001 WHERE SEQUENCIAL_NOTA_SAIDA = 1201");
    exec("INSERT INTO NORIX_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, INSCRICAO_ESTADUAL, ENDERECO, CEP, "
         "NUMERO, TELEFONE) VALUES (7, 'Fazenda Santa Luzia', 'PR-4455', 'Estrada Rural km 2', '87000-000', '99', "
         "'(44) 3555-0101')");
    exec("UPDATE NORIX_VEN.PEDIDO SET ID_PROPRIEDADE_RURAL = 7 WHERE SEQUENCIAL_PEDIDO = 6001");
    // The customer's return has no order here, so its incoming note names the property directly.
    exec("UPDATE NORIX_MAT.NOTA_ENTRADA SET ID_PROPRIEDADE_RURAL = 7 WHERE SEQUENCIAL_NOTA_ENTRADA = 3201");
    // The registration PR-4455 loses its letters and is padded to ten digits, 0000004455. The
    // property has no district, for which "Sem bairro" is written, and the phone is the property's
    // own.
    const QStringList daPropriedade = {
        "E|Loja Sao Bento Ltda|0000004455| |", "E02|11222333000181|",
        "E05|Estrada Rural km 2|SN| |Sem bairro|4115200|Maringa|PR|87000000|1058|BRASIL|4435550101|"};
    const QStringList doCliente = {
        "E|Loja Sao Bento Ltda|111222333444| |", "E02|11222333000181|",
        "E05|Av. Paulista|1000| |Bela Vista|3550308|Sao Paulo|SP|01001000|1058|BRASIL|1122223333|"};
    struct Caso {
        const char* tipo;
        int nota;
        const char* ramo;
        QStringList linhas;
    };
    // Three kinds of note, each run as an agribusiness issuer and as another one. The property
    // stays linked throughout, so the company's line of business alone decides which address
    // appears.
    const Caso casos[] = {
        {"F", 1101, "AGRI", daPropriedade},
        {"DS", 3201, "AGRI", daPropriedade},
        {"A", 1201, "AGRI", daPropriedade},
        {"F", 1101, "COM", doCliente},
        {"DS", 3201, "COM", doCliente},
        {"A", 1201, "COM", doCliente},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.ramo);
        exec("UPDATE NORIX_FIS.EMPRESA SET RAMO_ATIVIDADE = :1", {QString::fromLatin1(c.ramo)});
        session().commit();
        for (const QString& f : arquivos())
            QFile::remove(QDir(pasta.path()).filePath(f));
        QStringList destinatario;
        // Picks every line starting with "E", which gives the recipient's three records: name,
        // document and address.
        for (const QString& l : QString::fromLatin1(exportaTipo(QString::fromLatin1(c.tipo), {c.nota})).split(CR)) {
            if (l.startsWith(u'E'))
                destinatario << l;
        }
        EXPECT_EQ(destinatario, c.linhas);
    }
}

// The instalments of the sales invoice (issued 17/12/2026, two titles of 94.50): each corrected by
// its index as quoted on the issue date, the discount of the titles' percentages summed, and the
// original due date where the collection species prints it.
TEST_F(NFeExportTipos, SalesInvoiceInstalments)
{
    faturamento();
    exec("INSERT INTO NORIX_FIN.INDICE (CODIGO_INDICE, DESCRICAO) VALUES (4, 'Dólar')");
    // Two quotations around the issue on 17/12: 1.1 before it and 9 the day after. Only the first
    // may count; were the later one taken, the first instalment would be 850.50.
    exec("INSERT INTO NORIX_FIN.COTACAO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (4, TO_DATE('2026-12-01', 'YYYY-MM-DD'), 1.1)");
    exec("INSERT INTO NORIX_FIN.COTACAO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (4, TO_DATE('2026-12-18', 'YYYY-MM-DD'), 9)");
    // The flag O prints the original due date and A keeps the current one, so the two species tell
    // the cases apart.
    exec("INSERT INTO NORIX_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, VENCIMENTO_NFE) VALUES (1, 'Boleto', 'O')");
    exec("INSERT INTO NORIX_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, VENCIMENTO_NFE) VALUES (2, 'Carteira', 'A')");
    // Moves the original due dates five days back, so 16/01 becomes 11/01 and the date printed
    // shows which column was read.
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET DATA_VENCIMENTO_ORIGINAL = DATA_VENCIMENTO - 5");
    struct Caso {
        const char* nome;
        const char* alteracao;   // SET clause on the titles
        QStringList linhas;      // "Y02" and "Y07"
    };
    // With the index, 94.50 times 1.1 is 103.95 and the total 198.45; index 9 has no quotation, so
    // the second title keeps its amount. Discounts of 2% and 3% add up to 5% of 189, which is
    // 9.45, leaving 179.55, while the instalments themselves stay at 94.50.
    const Caso casos[] = {
        {"as they stand", "CODIGO_INDICE = NULL",
         {"Y02|601|189.00| |189.00|", "Y07|601-1|2027-01-16|94.50|", "Y07|601-2|2027-02-15|94.50|"}},
        {"an index quoted before the issue; none for the second",
         "CODIGO_INDICE = DECODE(NUMERO_TITULO, '601-1', 4, 9)",
         {"Y02|601|198.45| |198.45|", "Y07|601-1|2027-01-16|103.95|", "Y07|601-2|2027-02-15|94.50|"}},
        {"discount percentages summed", "PERCENTUAL_DESCONTO = DECODE(NUMERO_TITULO, '601-1', 2, 3)",
         {"Y02|601|189.00|9.45|179.55|", "Y07|601-1|2027-01-16|94.50|", "Y07|601-2|2027-02-15|94.50|"}},
        {"the species prints the original due date", "ID_ESPECIE_COBRANCA = DECODE(NUMERO_TITULO, '601-1', 1, 2)",
         {"Y02|601|189.00| |189.00|", "Y07|601-1|2027-01-11|94.50|", "Y07|601-2|2027-02-15|94.50|"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Clears all three columns the cases use, as each case sets just one.
        exec("UPDATE NORIX_FIN.TITULO_RECEBER SET CODIGO_INDICE = NULL, PERCENTUAL_DESCONTO = NULL, ID_ESPECIE_COBRANCA = NULL");
        exec(QStringLiteral("UPDATE NORIX_FIN.TITULO_RECEBER SET ") + QString::fromLatin1(c.alteracao));
        session().commit();
        for (const QString& f : arquivos())
            QFile::remove(QDir(pasta.path()).filePath(f));
        const QString nota = QString::fromLatin1(exportaTipo(QStringLiteral("F"), {1101}));
        EXPECT_EQ(trecho(nota, QStringLiteral("Y02"), QStringLiteral("Z")), c.linhas);
    }
}

// Two sales invoices renumbered in homologation from the first form number: the file's name
// carries the range; in production a category without fiscal value leaves the note out.
TEST_F(NFeExportTipos, SalesInvoicesRenumberedAndFilteredByCategory)
{
    faturamento();
    // Copies invoice 1101 under a new sequence number and the number 602, on the same order and
    // therefore on the same load. It has no items, which does not keep it from being exported.
    exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, CODIGO_CLIENTE, "
         "SEQUENCIAL_PEDIDO, DATA_EMISSAO, TOTAL_PRODUTOS, VALOR_TOTAL, TIPO_FRETE) SELECT 1102, 1, 602, '1', 100, 6001, "
         "DATA_EMISSAO, 180, 189, 'C' FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 1101");
    // The second invoice needs a tax line of its own, since those of 1101 are tied to that note's
    // number.
    exec("INSERT INTO NORIX_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA, "
         "CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_DEBITADO) "
         "VALUES (99, 1102, 6102, 1, 1, 180, 12, 21.6)");
    session().commit();
    TNronf nronf{};
    nronf[1] = 1101;
    nronf[2] = 1102;
    user.expectMessageContaining(QStringLiteral(" gerado com sucesso!"));
    // The fourth argument is the first form number: 601 and 602 go out as 500 and 501, in the
    // file's name as well as in the "B" records. The fixture's environment 2 is homologation.
    abreJanela().gerarNFe(nronf, 2, QStringLiteral("F"), 500, 1);
    user.verify();
    ASSERT_EQ(arquivos().size(), 1);
    EXPECT_TRUE(arquivos().first().startsWith(QStringLiteral("NFe_500-501_NORIX_DEMO_"))) << arquivos().first().toStdString();
    // A sales file also names its load, after the date stamp.
    EXPECT_TRUE(arquivos().first().endsWith(QStringLiteral("(Romaneio_70).txt"))) << arquivos().first().toStdString();
    const QString texto = QString::fromLatin1(conteudo(arquivos().first()));
    EXPECT_TRUE(texto.startsWith(QStringLiteral("NOTA FISCAL|2|") + CR));
    EXPECT_TRUE(texto.contains(QStringLiteral("|55|1|500|2026-12-17|")));
    EXPECT_TRUE(texto.contains(QStringLiteral("|55|1|501|2026-12-17|")));

    // The file of the first run is removed, so that the empty folder checked at the end speaks of
    // the second.
    QFile::remove(QDir(pasta.path()).filePath(arquivos().first()));
    // Environment 1 is production. Together with the category's flag on the next line it excludes
    // both invoices, which share category 40 through their order.
    exec("UPDATE NORIX_VEN.PARAMETROS SET IDENTIFICACAO_AMBIENTE_NFE = 1");
    exec("UPDATE NORIX_VEN.CATEGORIA_PEDIDO SET GERA_DOC_SEM_VALIDADE_FISCAL = 1");
    session().commit();
    int linhas = 0;
    user.expectMessage(QStringLiteral("Nenhuma nota foi exportada: o arquivo NF-e não foi gerado."));
    user.onModal(QStringLiteral("TF_NFe_Msg"), [&](ui::TForm& f) {
        // Both invoices have to be listed, so neither disappears without the user being told.
        linhas = static_cast<TF_NFe_Msg&>(f).StringGrid1->RowCount();
        gui::click(*static_cast<TF_NFe_Msg&>(f).BitBtn_Ok);
        return ui::mrNone;
    });
    abreJanela().gerarNFe(nronf, 2, QStringLiteral("F"), -1, 1);
    user.verify();
    EXPECT_TRUE(arquivos().isEmpty());
    EXPECT_EQ(linhas, 2);
}

} // namespace

namespace {

// A stand-alone price complement of sales invoice 601: purpose 2, the complemented note referred
// to and named in the extra text, one instalment.
TEST_F(NFeExportTipos, StandAloneComplement)
{
    faturamento();
    // Needs the rows of faturamento: the customer, the payment condition, and invoice 1101 which
    // it completes.
    avulsa();
    confere(exportaTipo(QStringLiteral("A"), {1201}), QStringLiteral("nfe_texto_A.txt"));
}

} // namespace

namespace {

// A cattle purchase from producer 500 on his farm: the cattle by species, a description line,
// the origin ICMS of the settlement as the last item, the producers' notes totalled in the
// additional information; paid in 30 days.
TEST_F(NFeExportTipos, CattlePurchaseNote)
{
    entradaSuprimento();
    exec("INSERT INTO NORIX_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, INSCRICAO_ESTADUAL, ENDERECO, CEP, "
         "NUMERO, TELEFONE) VALUES (7, 'Fazenda Boa Esperança', '9087654321', 'Estrada da Fazenda km 12', '87000-000', "
         "NULL, '(44) 99999-0000')");
    exec("INSERT INTO NORIX_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO) "
         "VALUES (1101, 'Compra de gado para abate', 'E')");
    // The company's own note for the purchase: 30,000 for the cattle plus expenses of 120, the
    // same amount as the settlement's origin ICMS.
    exec("INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, "
         "CODIGO_FORNECEDOR, ID_PROPRIEDADE_RURAL, DATA_EMISSAO, DATA_ENTRADA, VALOR_TOTAL, DESPESAS_ACESSORIAS, "
         "PESO_LIQUIDO, PESO_BRUTO, OBSERVACOES_ADICIONAIS) VALUES (3301, 1, 9901, '1', 500, 7, "
         "TO_DATE('2026-12-12', 'YYYY-MM-DD'), TO_DATE('2026-12-12', 'YYYY-MM-DD'), 30120, 120, 9000, 9000, "
         "'GTA 123456')");
    // The producer's note for the same animals. It is not exported itself but is linked to the
    // settlement, from which the additional information totals such notes.
    exec("INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, "
         "CODIGO_FORNECEDOR, DATA_EMISSAO, VALOR_TOTAL) VALUES (3302, 1, 55, '1', 500, TO_DATE('2026-12-11', "
         "'YYYY-MM-DD'), 30000)");
    exec("INSERT INTO NORIX_PEC.ITEM_ESPECIE_NOTA (ID_ITEM_ESPECIE_NOTA, SEQUENCIAL_NOTA_ENTRADA, ID_ESPECIE, DESCRICAO, "
         "CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, "
         "SITUACAO_TRIBUTARIA_ICMS, ALIQUOTA_ICMS) VALUES (1, 3301, 3, 'Boi gordo', 'CB', 20, 1500, 30000, 1101, '040', 0)");
    exec("INSERT INTO NORIX_PEC.ITEM_ESPECIE_NOTA (ID_ITEM_ESPECIE_NOTA, SEQUENCIAL_NOTA_ENTRADA, ID_ESPECIE, DESCRICAO, "
         "CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, "
         "SITUACAO_TRIBUTARIA_ICMS, ALIQUOTA_ICMS) VALUES (2, 3302, 3, 'Boi gordo', 'CB', 20, 1500, 30000, 1101, '000', 12)");
    // A line with weight and text but no value; it still takes a number of its own among the
    // items.
    exec("INSERT INTO NORIX_PEC.ITEM_DESCRICAO_NOTA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_UNIDADE_MEDIDA, PESO, DESCRICAO, "
         "VALOR_UNITARIO, VALOR_TOTAL, ALIQUOTA_ICMS) VALUES (3301, 'KG', 9000, 'Peso vivo dos animais', 0, 0, 0)");
    exec("INSERT INTO NORIX_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA) VALUES (1, 1)");
    exec("INSERT INTO NORIX_PEC.ORDEM_COMPRA_GADO_PAGAMENTO (ID_ORDEM_COMPRA_GADO, PARCELA, DIAS_PAGAMENTO) VALUES (1, 1, 30)");
    exec("INSERT INTO NORIX_PEC.ACERTO (ID_ACERTO, ID_ORDEM_COMPRA_GADO, SITUACAO, VALOR_ICMS_ORIGEM) VALUES (31, 1, 'F', 120)");
    // The settlement joins the two notes: type F marks the company's note 3301 and P the
    // producer's note 3302.
    exec("INSERT INTO NORIX_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA, TIPO_NOTA) VALUES (31, 3301, 'F')");
    exec("INSERT INTO NORIX_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA, TIPO_NOTA) VALUES (31, 3302, 'P')");
    exec("INSERT INTO NORIX_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
         "CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO) "
         "VALUES (9, 3301, 1101, 1, 120, 12, 14.4)");
    session().commit();
    // A second species: the description line and the settlement's ICMS line follow on, the note
    // numbering its items across their sources.
    exec("INSERT INTO NORIX_PEC.ITEM_ESPECIE_NOTA (ID_ITEM_ESPECIE_NOTA, SEQUENCIAL_NOTA_ENTRADA, ID_ESPECIE, DESCRICAO, "
         "CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, "
         "SITUACAO_TRIBUTARIA_ICMS, ALIQUOTA_ICMS) VALUES (3, 3301, 4, 'Vaca gorda', 'CB', 1, 120, 120, 1101, '040', 0)");
    // The cattle parameters' ICMS group has a remark per operation; the supplier is out of the
    // company's state. The producers' notes are paid in two instalments.
    exec("INSERT INTO NORIX_PEC.PARAMETROS (CODIGO_EMPRESA, SEQUENCIAL_GRUPO_ICMS, NATUREZA_DENTRO_ESTADO, "
         "NATUREZA_FORA_ESTADO) VALUES (1, 5, 1101, 2101)");
    exec("INSERT INTO NORIX_VEN.ITEM_GRUPO_ICMS (SEQUENCIAL_GRUPO_ICMS, CODIGO_NATUREZA_OPERACAO, DESTINO, OBSERVACAO) "
         "VALUES (5, 1101, 1, 'ICMS diferido dentro do estado')");
    exec("INSERT INTO NORIX_VEN.ITEM_GRUPO_ICMS (SEQUENCIAL_GRUPO_ICMS, CODIGO_NATUREZA_OPERACAO, DESTINO, OBSERVACAO) "
         "VALUES (5, 2101, 2, 'ICMS recolhido na origem')");
    // The two instalments add up to the 30,000 of the producer's note. The second falls due before
    // the first, 27/12 against 10/01, so their order by number and by date differ.
    exec("INSERT INTO NORIX_PEC.ACERTO_NPR (ID_ACERTO, PARCELA, VALOR, DATA_VENCIMENTO) "
         "VALUES (31, 1, 16000, TO_DATE('2027-01-10', 'YYYY-MM-DD'))");
    exec("INSERT INTO NORIX_PEC.ACERTO_NPR (ID_ACERTO, PARCELA, VALOR, DATA_VENCIMENTO) "
         "VALUES (31, 2, 14000, TO_DATE('2026-12-27', 'YYYY-MM-DD'))");
    session().commit();
    const QByteArray arquivo = exportaTipo(QStringLiteral("FE"), {3301});
    confere(arquivo, QStringLiteral("nfe_texto_FE.txt"));
    QStringList itens;
    for (const QString& l : QString::fromLatin1(arquivo).split(CR)) {
        if (l.startsWith(QLatin1String("H|")))
            itens << l.section(u'|', 1, 1);
    }
    // Two species, the description line and the settlement's ICMS make four items, numbered
    // without a gap although they come from three sources.
    EXPECT_EQ(itens, (QStringList{"1", "2", "3", "4"}));
}

} // namespace

namespace {

// A cooperative member's note: his milk of two collections grouped by type and price in litres
// (the measured kilograms times the type's factor), the quality bonus of the receipts grouped
// likewise and numbered on after the milk; the discarded milk that notes do not show
// is left out with its bonus. The member's property has a CNPJ, so he is a legal person with the
// property's registration and address. A second member's property has a postal code the system
// does not know: his note is listed as not exported.
TEST_F(NFeExportTipos, CooperativeMemberNote)
{
    entradaSuprimento();
    exec("INSERT INTO NORIX_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('87005-000', 10)");
    exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CPF_CNPJ) "
         "VALUES (950, 950, 'João Leiteiro', '12345678909')");
    exec("INSERT INTO NORIX_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, UF, TIPO_PESSOA, CGC, ID_ENTIDADE, "
         "ENDERECO, NUMERO, BAIRRO, CEP, TELEFONE) VALUES (510, 'João Leiteiro', 'PR', 'F', '123.456.789-09', 950, "
         "'Rua do Cooperado', '5', 'Centro', '87000-000', '(44) 3000-1000')");
    // With a CNPJ the property turns the member into a legal person. The end of the test clears it
    // and checks the other case.
    exec("INSERT INTO NORIX_COOP.PROPRIEDADE (ID_PROPRIEDADE, ID_ENTIDADE, DESCRICAO, CNPJ, INSCRICAO_ESTADUAL, "
         "ENDERECO, NUMERO, BAIRRO, CEP, TELEFONE) VALUES (1, 950, 'Sítio Três Marias', '55666777000188', "
         "'PR-123.45', 'Estrada do Leite km 3', NULL, 'Zona Rural', '87005-000', '(44) 99876-5432')");
    exec("INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, ID_CLASSIFICACAO_FISCAL) "
         "VALUES (78, 'Leite cru refrigerado', 'L', 1)");
    exec("INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) "
         "VALUES (79, 'Bonificação por qualidade', 'UN')");
    // The factor of 1.03 applies to the kilograms collected. The second type below has
    // IMPRIME_NOTA 0 and is the discarded milk that must not appear.
    exec("INSERT INTO NORIX_COOP.TIPO_LEITE (ID_TIPO_LEITE, DESCRICAO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, "
         "FATOR_CONVERSAO, IMPRIME_NOTA) VALUES (1, 'Leite tipo C', 78, 'L', 1.03, 1)");
    exec("INSERT INTO NORIX_COOP.TIPO_LEITE (ID_TIPO_LEITE, DESCRICAO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, "
         "FATOR_CONVERSAO, IMPRIME_NOTA) VALUES (2, 'Leite de descarte', 78, 'L', 1, 0)");
    // The total can be followed through the collections: 1,500 kg are 1,545 litres at 2.10, or
    // 3,244.50; 200 kg are 206 litres at 2.20, or 453.20; the bonus of 0.05 on 1,500 kg is 75.
    // Together they make 3,772.70, without the discarded milk.
    exec("INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, "
         "CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA, VALOR_TOTAL, OBSERVACAO, "
         "OBSERVACOES_ADICIONAIS) VALUES (3401, 1, 8801, '1', 510, TO_DATE('2026-12-01', 'YYYY-MM-DD'), "
         "TO_DATE('2026-12-01', 'YYYY-MM-DD'), 12, 3772.7, 'Coleta de novembro', 'Cooperado 510')");
    // The stored item sums up the milk in one line: 1,545 plus 206 litres are 1,751, and 2.1546 is
    // the total divided by them.
    exec("INSERT INTO NORIX_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
         "QUANTIDADE, VALOR_UNITARIO_ITEM, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO) VALUES (7, 3401, 78, 1751, 2.1546, "
         "3772.7, 1102)");
    exec("INSERT INTO NORIX_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
         "CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO) "
         "VALUES (11, 3401, 1102, 1, 0, 0, 0)");
    // The bind is used twice, as id and as days to subtract, so the two receipts fall on 29/11 and
    // 28/11.
    for (int recebimento : {1, 2})
        exec("INSERT INTO NORIX_COOP.RECEBIMENTO (ID_RECEBIMENTO, ID_PROPRIEDADE, DATA_RECEBIMENTO, "
             "SEQUENCIAL_NOTA_ENTRADA) VALUES (:1, 1, TO_DATE('2026-11-30', 'YYYY-MM-DD') - :1, 3401)",
             {recebimento});
    struct Coleta {
        int recebimento, item, tipo;
        double quilos, preco;
    };
    // Items 1 and 2 come from different receipts but share type and price, so they have to be
    // grouped. Item 3 has another price and stays separate; item 4 is the discarded type.
    for (const Coleta& c : {Coleta{1, 1, 1, 1000, 2.1}, Coleta{2, 2, 1, 500, 2.1}, Coleta{2, 3, 1, 200, 2.2},
                            Coleta{2, 4, 2, 50, 1}}) {
        exec("INSERT INTO NORIX_COOP.ITEM_RECEBIMENTO (ID_ITEM_RECEBIMENTO, ID_RECEBIMENTO, ID_TIPO_LEITE, QUANTIDADE, "
             "VALOR_UNITARIO, CODIGO_NATUREZA_OPERACAO) VALUES (:1, :2, :3, :4, :5, 1102)",
             {c.item, c.recebimento, c.tipo, c.quilos, c.preco});
        // Item 3 has no bonus. Item 4 has one, which makes sure that the bonus of discarded milk
        // is left out together with the milk.
        if (c.item != 3)
            exec("INSERT INTO NORIX_COOP.ITEM_RECEBIMENTO_COMPOSICAO (ID_ITEM_RECEBIMENTO_COMPOSICAO, ID_ITEM_RECEBIMENTO, "
                 "CODIGO_MATERIAL, QUANTIDADE, VALOR_UNITARIO) VALUES (:1, :1, 79, :2, 0.05)",
                 {c.item, c.quilos});
    }
    // The second member: same supplier, a property whose postal code is not registered.
    exec("INSERT INTO NORIX_COOP.PROPRIEDADE (ID_PROPRIEDADE, ID_ENTIDADE, DESCRICAO, CEP) "
         "VALUES (2, 950, 'Sítio Novo', '99999-999')");
    exec("INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, "
         "CODIGO_FORNECEDOR, DATA_EMISSAO, SEQUENCIAL_CATEGORIA_ENTRADA, VALOR_TOTAL) VALUES (3402, 1, 8802, '1', 510, "
         "TO_DATE('2026-12-01', 'YYYY-MM-DD'), 12, 10)");
    // This receipt links the second note to the property whose postal code is not registered.
    exec("INSERT INTO NORIX_COOP.RECEBIMENTO (ID_RECEBIMENTO, ID_PROPRIEDADE, SEQUENCIAL_NOTA_ENTRADA) VALUES (3, 2, 3402)");
    session().commit();

    QStringList naoExportadas;
    // Registered before the export, which shows the list while it runs. It reads the first and
    // third columns and skips the series.
    user.onModal(QStringLiteral("TF_NFe_Msg"), [&](ui::TForm& f) {
        auto& msg = static_cast<TF_NFe_Msg&>(f);
        for (int r = 0; r < msg.StringGrid1->RowCount(); ++r)
            naoExportadas << msg.StringGrid1->Cells(0, r) + QLatin1Char('/') + msg.StringGrid1->Cells(2, r);
        return ui::mrOk;
    });
    // Both notes are requested, but the golden file holds the first one alone: a note without a
    // usable address must not stop the other.
    confere(exportaTipo(QStringLiteral("EC"), {3401, 3402}), QStringLiteral("nfe_texto_EC.txt"));
    EXPECT_EQ(naoExportadas, QStringList{QStringLiteral("Nota: 000008802/Destinatário: 510 - João Leiteiro")});
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.ARQUIVO_TEXTO_NFE_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 3401").toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.ARQUIVO_TEXTO_NFE_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 3402").toInt(), 0);

    // Without a CNPJ on the property the member is the natural person of his entity.
    exec("UPDATE NORIX_COOP.PROPRIEDADE SET CNPJ = NULL WHERE ID_PROPRIEDADE = 1");
    session().commit();
    // exportaTipo expects a single file in the folder, so the one from the first run has to go.
    for (const QString& f : arquivos())
        QFile::remove(QDir(pasta.path()).filePath(f));
    const QString nota = QString::fromLatin1(exportaTipo(QStringLiteral("EC"), {3401}));
    // Without the CNPJ the document record changes from E02 to E03 and carries the CPF of the
    // entity. The registration still comes from the property, PR-123.45 written as 12345.
    EXPECT_EQ(trecho(nota, QStringLiteral("E"), QStringLiteral("E05")),
              (QStringList{"E|Joao Leiteiro|12345| |", "E03|12345678909|"}));
}

} // namespace
