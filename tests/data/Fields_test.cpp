#include "DataFixture.h"
#include "core/Exceptions.h"

#include <sqlite3.h>

#include <bit>
#include <cmath>

using namespace db;

namespace {

class Fields : public datatest::DataTest {
protected:
    TQuery* oneRow()
    {
        exec(QStringLiteral("INSERT INTO NORIX.TESTE_ITEM (ID, NOME, VALOR, DATA, OBS) VALUES "
                            "(1, 'Caneta azul', 1234.5, TO_DATE('05/01/2024 14:07:09', 'DD/MM/YYYY HH24:MI:SS'), "
                            "'linha 1')"));
        TQuery* q = query(QStringLiteral("SELECT ID, NOME, VALOR, DATA, TRUNC(DATA) DIA, OBS FROM NORIX.TESTE_ITEM"));
        q->Open();
        return q;
    }
};

TEST_F(Fields, ClassAndValueFollowTheOracleTypeOfEachColumn)
{
    TQuery* q = oneRow();
    ASSERT_EQ(q->FieldCount(), 6);
    EXPECT_TRUE(q->FieldByName(QStringLiteral("id"))->IsExactly<TFloatField>());
    auto* nome = q->FieldByName(QStringLiteral("Nome"));
    EXPECT_TRUE(nome->IsExactly<TStringField>());
    EXPECT_EQ(nome->Size, 30);
    EXPECT_TRUE(q->FieldByName(QStringLiteral("DATA"))->IsExactly<TDateTimeField>());
    EXPECT_TRUE(q->FieldByName(QStringLiteral("OBS"))->IsExactly<TMemoField>());

    EXPECT_EQ(q->FieldByName(QStringLiteral("VALOR"))->Value().typeId(), QMetaType::Double);
    EXPECT_EQ(q->FieldByName(QStringLiteral("VALOR"))->AsString(), QStringLiteral("1234,5"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("VALOR"))->AsInteger(), 1234);
    EXPECT_EQ(q->FieldByName(QStringLiteral("DATA"))->AsDateTime(), core::TDateTime::fromDate(2024, 1, 5, 14, 7, 9));
    EXPECT_EQ(q->FieldByName(QStringLiteral("DATA"))->AsString(), QStringLiteral("05/01/2024 14:07:09"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("DIA"))->AsString(), QStringLiteral("05/01/2024"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("OBS"))->AsString(), QStringLiteral("linha 1"));
    EXPECT_EQ(q->FindField(QStringLiteral("NADA")), nullptr);
    try {
        q->FieldByName(QStringLiteral("NADA"));
        FAIL();
    } catch (const core::EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Q_Teste: Field 'NADA' not found"));
    }
}

// A name the result repeats gets a field of its own, named as the platform names it, each time
// the query opens; names are found whatever their case or surrounding blanks.
TEST_F(Fields, RepeatedColumnNamesGetNumberedFieldsAtEveryOpen)
{
    addItem(7, QStringLiteral("A"), 10);
    TQuery* q = query(QStringLiteral("SELECT ID, NOME, ID * 2 ID, ID + 1 ID FROM NORIX.TESTE_ITEM"));
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        q->Open();
        ASSERT_EQ(q->FieldCount(), 4);
        EXPECT_EQ(q->Fields(2)->FieldName(), QStringLiteral("ID_1"));
        EXPECT_EQ(q->Fields(3)->FieldName(), QStringLiteral("ID_2"));
        EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 7);
        EXPECT_EQ(q->FieldByName(QStringLiteral("id_1"))->AsInteger(), 14);
        EXPECT_EQ(q->FieldByName(QStringLiteral(" Id_2\t"))->AsInteger(), 8);
        EXPECT_EQ(q->FindField(QStringLiteral("ID_3")), nullptr);
        q->Close();
    }
}

TEST_F(Fields, DisplayFormatsAndTextEvents)
{
    TQuery* q = oneRow();
    TField* valor = q->FieldByName(QStringLiteral("VALOR"));
    const std::vector<std::pair<QString, QString>> masks = {
        {QStringLiteral(",0.00"), QStringLiteral("1.234,50")},
        {QStringLiteral("###,###,##0.000"), QStringLiteral("1.234,500")},
        {QStringLiteral("#0"), QStringLiteral("1235")},
        {QString(), QStringLiteral("1234,5")},
    };
    for (const auto& [mask, shown] : masks) {
        valor->DisplayFormat = mask;
        EXPECT_EQ(valor->DisplayText(), shown) << mask.toStdString();
    }
    TField* data = q->FieldByName(QStringLiteral("DATA"));
    data->DisplayFormat = QStringLiteral("DD/MM/YYYY HH:NN:SS");
    EXPECT_EQ(data->DisplayText(), QStringLiteral("05/01/2024 14:07:09"));
    data->DisplayFormat = QStringLiteral("dd/mm/yyyy");
    EXPECT_EQ(data->DisplayText(), QStringLiteral("05/01/2024"));
    EXPECT_EQ(data->Text(), QStringLiteral("05/01/2024 14:07:09"));   // editing shows the whole value

    TField* nome = q->FieldByName(QStringLiteral("NOME"));
    nome->OnGetText = [](TField& f, QString& text, bool display) {
        if (display)
            text = f.AsString().toUpper();
    };
    nome->OnSetText = [](TField& f, const QString& text) { f.SetAsString(text.trimmed()); };
    EXPECT_EQ(nome->DisplayText(), QStringLiteral("CANETA AZUL"));
    EXPECT_EQ(nome->Text(), QStringLiteral("Caneta azul"));
    q->Edit();
    nome->SetText(QStringLiteral("  Lápis  "));
    EXPECT_EQ(nome->AsString(), QStringLiteral("Lápis"));
    valor->SetText(QStringLiteral("10,25"));
    EXPECT_EQ(valor->AsFloat(), 10.25);
    valor->SetText(QString());
    EXPECT_TRUE(valor->IsNull());
    EXPECT_THROW(valor->SetText(QStringLiteral("dez")), core::EConvertError);
}

TEST_F(Fields, AReopenedStatementReadsTheRowsAsTheyNowAreWithFieldsAsNew)
{
    TQuery* q = oneRow();
    TField* valor = q->FieldByName(QStringLiteral("VALOR"));
    valor->DisplayFormat = QStringLiteral(",0.00");
    valor->Alignment = taCenter;
    valor->ReadOnly = true;
    q->FieldByName(QStringLiteral("NOME"))->OnGetText = [](TField&, QString& text, bool) { text = QStringLiteral("x"); };
    EXPECT_EQ(valor->DisplayText(), QStringLiteral("1.234,50"));
    session().commit();

    auto other = session().openSibling();
    other->execute(QStringLiteral("UPDATE NORIX.TESTE_ITEM SET NOME = 'Lápis', VALOR = 7 WHERE ID = 1"));
    other->execute(QStringLiteral("INSERT INTO NORIX.TESTE_ITEM (ID, NOME, VALOR) VALUES (2, 'Borracha', 3)"));
    other->commit();

    q->Close();
    EXPECT_EQ(q->FieldCount(), 0);   // closed, a dataset has no fields of its result
    EXPECT_EQ(q->FindField(QStringLiteral("VALOR")), nullptr);
    q->Open();
    ASSERT_EQ(q->FieldCount(), 6);
    EXPECT_EQ(q->RecordCount(), 2);
    TField* nome = q->FieldByName(QStringLiteral("NOME"));
    EXPECT_EQ(nome->DisplayText(), QStringLiteral("Lápis"));   // no OnGetText of the last open
    valor = q->FieldByName(QStringLiteral("VALOR"));
    EXPECT_EQ(valor->DisplayText(), QStringLiteral("7"));
    EXPECT_EQ(valor->Alignment, taRightJustify);
    EXPECT_FALSE(valor->ReadOnly);
    q->Next();
    EXPECT_EQ(q->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Borracha"));

    // Another statement on the same query gets the fields of its own columns.
    q->Close();
    q->SQL.SetText(QStringLiteral("SELECT NOME ID, VALOR FROM NORIX.TESTE_ITEM ORDER BY VALOR"));
    q->Open();
    ASSERT_EQ(q->FieldCount(), 2);
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->DataType(), ftString);
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsString(), QStringLiteral("Borracha"));
    EXPECT_EQ(q->FindField(QStringLiteral("NOME")), nullptr);
}

TEST_F(Fields, EditingRulesOfTheFieldProperties)
{
    TQuery* q = oneRow();
    TField* nome = q->FieldByName(QStringLiteral("NOME"));
    try {
        nome->SetAsString(QStringLiteral("x"));
        FAIL();
    } catch (const core::EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Q_Teste: Dataset not in edit or insert mode"));
    }

    q->Edit();
    nome->SetAsString(QString());   // empty text is NULL, as the server stores it
    EXPECT_TRUE(nome->IsNull());
    EXPECT_EQ(nome->OldValue().toString(), QStringLiteral("Caneta azul"));

    nome->Required = true;
    nome->DisplayLabel = QStringLiteral("Descrição");
    try {
        q->Post();
        FAIL();
    } catch (const core::EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Field 'Descrição' must have a value"));
    }
    EXPECT_EQ(q->State(), dsEdit);   // a refused post keeps the row in edit with what was typed

    TField* valor = q->FieldByName(QStringLiteral("VALOR"));
    valor->OnValidate = [](TField& f) {
        if (f.AsFloat() < 0)
            throw core::Exception(QStringLiteral("Valor negativo"));
    };
    int changes = 0;
    valor->OnChange = [&](TField&) { ++changes; };
    EXPECT_THROW(valor->SetAsFloat(-1), core::Exception);
    EXPECT_EQ(valor->AsFloat(), 1234.5);   // the refused value is not kept
    valor->SetAsFloat(3);
    EXPECT_EQ(changes, 1);

    valor->ReadOnly = true;
    EXPECT_THROW(valor->SetAsFloat(4), core::EDatabaseError);
}

TEST_F(Fields, PersistentAndCalculatedFieldsDeclaredBeforeOpen)
{
    addItem(1, QStringLiteral("A"), 10);
    addItem(2, QStringLiteral("B"), 20);
    TQuery* q = query(QStringLiteral("SELECT ID, NOME, VALOR FROM NORIX.TESTE_ITEM ORDER BY ID"));
    auto* valor = new TFloatField(q, QStringLiteral("valor"));
    valor->DisplayFormat = QStringLiteral(",0.00");
    auto* taxa = new TFloatField(q, QStringLiteral("COM_TAXA"));
    taxa->SetFieldKind(fkCalculated);
    q->OnCalcFields = [](TDataSet& ds) {
        ds.FieldByName(QStringLiteral("COM_TAXA"))->SetAsFloat(ds.FieldByName(QStringLiteral("VALOR"))->AsFloat() * 1.5);
    };
    q->Open();
    ASSERT_EQ(q->FieldCount(), 4);   // the declared ones, then the remaining columns
    EXPECT_EQ(q->Fields(0), valor);
    EXPECT_EQ(q->Fields(1), taxa);
    EXPECT_EQ(q->Fields(2)->FieldName(), QStringLiteral("ID"));
    EXPECT_EQ(valor->DisplayText(), QStringLiteral("10,00"));
    EXPECT_EQ(taxa->AsFloat(), 15.0);
    q->Next();
    EXPECT_EQ(taxa->AsFloat(), 30.0);
    q->Edit();
    valor->SetAsFloat(100);
    EXPECT_EQ(taxa->AsFloat(), 150.0);   // recalculated as the user types
    q->Cancel();
    EXPECT_EQ(taxa->AsFloat(), 30.0);

    q->Close();
    EXPECT_EQ(q->FieldCount(), 2);       // default fields go with the result; declared ones stay
    EXPECT_EQ(valor->DisplayFormat, QStringLiteral(",0.00"));
    EXPECT_EQ(q->FindField(QStringLiteral(" Com_Taxa ")), taxa);
    EXPECT_EQ(taxa->Index(), 1);
    EXPECT_EQ(q->FindField(QStringLiteral("ID")), nullptr);
    q->Open();   // reopened, the result's other columns come back after the declared ones
    ASSERT_EQ(q->FieldCount(), 4);
    EXPECT_EQ(q->FindField(QStringLiteral("nome"))->Index(), 3);
    EXPECT_EQ(q->FieldByName(QStringLiteral("VALOR")), valor);
    q->Close();
    new TStringField(q, QStringLiteral("SEM_COLUNA"));
    EXPECT_THROW(q->Open(), core::EDatabaseError);
    EXPECT_FALSE(q->Active());
}

TEST_F(Fields, ValuesReadInBulkKeepTheirFieldsKindAndTheirText)
{
    exec(QStringLiteral("INSERT INTO NORIX.TESTE_ITEM (ID, NOME, VALOR) VALUES (1, 'Ação nº 5 €', 7)"));
    exec(QStringLiteral("INSERT INTO NORIX.TESTE_ITEM (ID, VALOR, DATA) VALUES "
                        "(2, 2.5, TO_DATE('05/01/2024', 'DD/MM/YYYY'))"));
    TQuery* q = query(QStringLiteral("SELECT ID, NOME, VALOR, DATA FROM NORIX.TESTE_ITEM ORDER BY ID"));
    auto* id = new TIntegerField(q, QStringLiteral("ID"));       // an integer over a NUMBER column
    auto* valor = new TStringField(q, QStringLiteral("VALOR"));  // text over a NUMBER column
    q->Open();
    EXPECT_EQ(q->LoadedRowCount(), 2);   // the open reads one row past the first
    EXPECT_FALSE(q->AllFetched());       // the end is not known until a read finds it
    EXPECT_FALSE(q->FetchMore(1));
    EXPECT_EQ(q->LoadedRowCount(), 2);

    struct Case { QVariant id, nome, valor, data; };
    const std::vector<Case> cases = {
        {1, QStringLiteral("Ação nº 5 €"), QStringLiteral("7"), QVariant()},
        {2, QVariant(), QStringLiteral("2.5"), QVariant::fromValue(core::TDateTime::fromDate(2024, 1, 5))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toInt());
        EXPECT_EQ(id->Value().typeId(), QMetaType::Int);
        EXPECT_EQ(id->Value(), c.id);
        EXPECT_EQ(q->FieldByName(QStringLiteral("NOME"))->Value(), c.nome);
        EXPECT_EQ(valor->Value(), c.valor);
        EXPECT_EQ(q->FieldByName(QStringLiteral("DATA"))->Value(), c.data);
        q->Next();
    }

    // An edited text keeps every character in the dataset's record.
    q->First();
    q->Edit();
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Pão de açúcar"));
    q->Post();
    q->Next();
    q->Prior();
    EXPECT_EQ(q->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Pão de açúcar"));
}

// The values a stored record must give back exactly, read, edited and saved through cached
// updates; what reaches the table is read back through the session.
TEST_F(Fields, StoredRecordsKeepEdgeValuesThroughEditAndApply)
{
    exec(QStringLiteral("CREATE TABLE NORIX.TESTE_BORDA (ID NUMBER PRIMARY KEY, TEXTO VARCHAR2(4000), "
                        "LONGO CLOB, QUANDO DATE, GRANDE NUMBER)"));
    const QString longo = QString(100000, QLatin1Char('x')) + QStringLiteral(" fim ção");
    const QString quarenta = QString(3990, QLatin1Char('a')) + QStringLiteral("ãéîõüç€");
    exec(QStringLiteral("INSERT INTO NORIX.TESTE_BORDA VALUES (1, NULL, NULL, NULL, NULL)"));
    exec(QStringLiteral("INSERT INTO NORIX.TESTE_BORDA VALUES (2, :T, :L, "
                        "TO_DATE('29/02/2024 23:59:59', 'DD/MM/YYYY HH24:MI:SS'), "
                        "12345678901234567890123456789012345678)"),
         {quarenta, longo});
    exec(QStringLiteral("INSERT INTO NORIX.TESTE_BORDA VALUES (3, '', '', NULL, -0.00000000000000000000000000000000000001)"));

    TQuery* q = query(QStringLiteral("SELECT ID, TEXTO, LONGO, QUANDO, GRANDE FROM NORIX.TESTE_BORDA ORDER BY ID"));
    auto* upd = new TUpdateSQL(&owner);
    upd->ModifySQL.SetText(QStringLiteral("UPDATE NORIX.TESTE_BORDA SET TEXTO = :TEXTO, LONGO = :LONGO, "
                                          "QUANDO = :QUANDO WHERE ID = :OLD_ID"));
    q->CachedUpdates = true;
    q->SetUpdateObject(upd);
    q->Open();
    TField* texto = q->FieldByName(QStringLiteral("TEXTO"));
    TField* longoField = q->FieldByName(QStringLiteral("LONGO"));
    TField* quando = q->FieldByName(QStringLiteral("QUANDO"));
    TField* grande = q->FieldByName(QStringLiteral("GRANDE"));

    // NULL, and the empty text that Oracle keeps as NULL.
    for (int id : {1, 3}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(q->Locate(QStringLiteral("ID"), id));
        for (TField* f : {texto, longoField, quando})
            EXPECT_TRUE(f->IsNull()) << f->FieldName().toStdString();
        EXPECT_EQ(texto->AsString(), QString());
        EXPECT_EQ(quando->AsFloat(), 0.0);
    }
    EXPECT_FALSE(grande->IsNull());   // the smallest magnitude a NUMBER holds is no NULL
    EXPECT_LT(grande->AsFloat(), 0.0);

    ASSERT_TRUE(q->Locate(QStringLiteral("ID"), 2));
    EXPECT_EQ(texto->AsString(), quarenta);
    EXPECT_EQ(texto->Value().toString(), quarenta);
    EXPECT_EQ(longoField->AsString(), longo);
    const core::TDateTime lastSecond(core::TDateTime::fromDate(2024, 2, 29).value + 86399.0 / 86400.0);
    EXPECT_NEAR(quando->AsDateTime().value, lastSecond.value, 1e-9);
    EXPECT_EQ(quando->Value().value<core::TDateTime>(), quando->AsDateTime());
    // A number of 38 digits reads as the engine gives it.
    const QVariant engineValue = value(QStringLiteral("SELECT GRANDE FROM NORIX.TESTE_BORDA WHERE ID = 2"));
    EXPECT_DOUBLE_EQ(grande->AsFloat(), engineValue.toDouble());
    EXPECT_DOUBLE_EQ(grande->AsFloat(), 1.2345678901234567890e37);

    // Edited: an empty text saves as NULL, the long text and the time of day arrive whole, and
    // the old values stay readable until the apply.
    q->Edit();
    texto->SetAsString(QString());
    longoField->SetAsString(longo + QStringLiteral("!"));
    quando->SetAsDateTime(core::TDateTime(lastSecond.value - 0.5));
    q->Post();
    EXPECT_TRUE(texto->IsNull());
    EXPECT_EQ(texto->OldValue().toString(), quarenta);
    EXPECT_EQ(longoField->OldValue().toString(), longo);
    EXPECT_EQ(grande->OldValue(), grande->Value());
    q->ApplyUpdates();
    session().commit();
    q->CommitUpdates();

    const auto saved = rows(QStringLiteral("SELECT TEXTO, LONGO, TO_CHAR(QUANDO, 'DD/MM/YYYY HH24:MI:SS') "
                                           "FROM NORIX.TESTE_BORDA WHERE ID = 2"));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_FALSE(saved[0][0].isValid());
    EXPECT_EQ(saved[0][1].toString(), longo + QStringLiteral("!"));
    EXPECT_EQ(saved[0][2].toString(), QStringLiteral("29/02/2024 11:59:59"));
    EXPECT_EQ(value(QStringLiteral("SELECT GRANDE FROM NORIX.TESTE_BORDA WHERE ID = 2")), engineValue);
}

} // namespace

// A result long enough to be packed in runs against base records: every value a user reads,
// forward, backward, through a grid's row reads and after an edit, is the value the engine holds.
TEST_F(Fields, LargeResultsGiveBackEveryValueAsTheEngineHoldsIt)
{
    exec(QStringLiteral("CREATE TABLE NORIX.TESTE_MUITOS (ID NUMBER PRIMARY KEY, NOME VARCHAR2(4000), "
                        "VALOR NUMBER, QUANDO DATE)"));
    // Texts that share all, part (down to a split character) or none of their bytes with the
    // rows before them, plain ASCII and not, with bases of either; numbers with and without an
    // exact short decimal form.
    const QString longText = QString(300, QLatin1Char('x'));
    const QStringList texts = {QStringLiteral("Acucar refinado"), QStringLiteral("Ação do mês"),
                               QStringLiteral("Açúcar refinado"), QString(), QStringLiteral("Z"),
                               longText + QStringLiteral("ç"), longText + QStringLiteral("ão"),
                               QStringLiteral("Código 0001"), QStringLiteral("Código 0002"),
                               QStringLiteral("Acucar cristal"), QStringLiteral("Acucar de coco ção"),
                               QStringLiteral("Lista de precos 1"), longText};
    const QVariantList numbers = {0.1, -0.0, 1e-7, 123456789.25, 0.1 + 0.2, 1.0 / 3, -45.5, 4503599627370497.0,
                                  1e120, 7};
    const QVariantList dates = {45000.0, 45000.875, 45000.0 + 1.0 / 86400, 1.0 / 3, 2.5};
    constexpr int kRows = 200;
    for (int i = 0; i < kRows; ++i)
        exec(QStringLiteral("INSERT INTO NORIX.TESTE_MUITOS VALUES (:1, :2, :3, :4)"),
             {i, i % 3 == 0 ? texts[i % texts.size()]
                            : QStringLiteral("Lista de preços de açúcar nº %1%2").arg(i / 8).arg(i % 2 ? u"ção" : u"ções"),
              numbers[i % numbers.size()],
              QVariant::fromValue(core::TDateTime(dates[i % dates.size()].toDouble()))});
    const QString sql = QStringLiteral("SELECT ID, NOME, VALOR, QUANDO FROM NORIX.TESTE_MUITOS ORDER BY ID");
    const QList<QVariantList> engine = rows(sql);
    ASSERT_EQ(engine.size(), kRows);

    TQuery* q = query(sql);
    q->Open();
    const auto expectRow = [&](int i) {
        SCOPED_TRACE(i);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(q->Fields(c)->Value(), engine[i][c]) << c;
        EXPECT_EQ(q->Fields(1)->AsString(), engine[i][1].toString());
        EXPECT_EQ(std::bit_cast<quint64>(q->Fields(2)->AsFloat()), std::bit_cast<quint64>(engine[i][2].toDouble()));
        EXPECT_EQ(q->Fields(3)->AsDateTime().value, dates[i % dates.size()].toDouble());
    };
    for (int i = 0; !q->Eof(); q->Next(), ++i)
        expectRow(i);
    for (int i = kRows - 1; i >= 0; --i, q->Prior())
        expectRow(i);
    for (int i : {kRows - 1, 0, 130, 64, 63})
        EXPECT_EQ(q->RowValue(i, q->Fields(1)), engine[i][1]) << i;

    // An edited row is packed on its own; the rows packed against it as a base read unchanged.
    q->SetRecNo(1);
    q->Edit();
    q->Fields(1)->SetAsString(QStringLiteral("Outro nome"));
    q->Post();
    EXPECT_EQ(q->Fields(1)->AsString(), QStringLiteral("Outro nome"));
    // Typed values come back with every bit, whether or not a short decimal form fits them.
    for (double typed : {0.1 + 0.2, std::nextafter(0.1, 1.0), 2.675, -0.0, 1e-7, 123456789.01, 4503599627370497.0}) {
        q->Edit();
        q->Fields(2)->SetAsFloat(typed);
        q->Post();
        EXPECT_EQ(std::bit_cast<quint64>(q->Fields(2)->AsFloat()), std::bit_cast<quint64>(typed)) << typed;
    }
    for (int i = 1; i < kRows; ++i)
        EXPECT_EQ(q->RowValue(i, q->Fields(1)), engine[i][1]) << i;
}

// Numbers are packed in the shortest form that gives back their very bits: a whole number over
// a power of ten when one does, else the double itself. Values read from the table and values
// typed in must come back bit for bit, whichever form they took.
TEST_F(Fields, NumbersComeBackBitForBitWhateverFormTheyArePackedIn)
{
    std::vector<double> values = {0.0, -0.0, 5e-324, 2.2250738585072014e-308, 1e-8, 1e-7, 0.1, 0.3, 0.1 + 0.2,
                                  2.675, 1.0 / 3, 45000.125, 45000.0 + 1.0 / 86400, 123456789.01, 1e15 + 0.25,
                                  4503599627370495.5, 4503599627370496.0, 4503599627370497.0, 1e120, -1e-300};
    for (int i = -120; i <= 120; ++i)
        for (double power : {1.0, 10.0, 100.0, 1000.0, 1e4, 1e7})
            values.push_back(i * 7919 / power);          // short decimal forms at every power
    for (int e = -30; e <= 53; e += 3)
        values.push_back(std::ldexp(1.0, e));            // powers of two, whose lower neighbour is nearer
    for (size_t n = values.size(), i = 0; i < n; ++i) {   // and the doubles either side of each
        values.push_back(std::nextafter(values[i], -1e308));
        values.push_back(std::nextafter(values[i], 1e308));
    }

    exec(QStringLiteral("CREATE TABLE NORIX.TESTE_NUMEROS (ID NUMBER PRIMARY KEY, VALOR NUMBER)"));
    // The table gets the doubles as they are: the engine's own binding would round them to 15 digits.
    sqlite3* db = session().handle();
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO \"NORIX.TESTE_NUMEROS\" VALUES (?1, ?2)", -1, &insert, nullptr), SQLITE_OK);
    for (size_t i = 0; i < values.size(); ++i) {
        sqlite3_bind_int64(insert, 1, qint64(i));
        sqlite3_bind_double(insert, 2, values[i]);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);

    // Whole values are stored by SQLite as integers (-0 as 0): the engine's reading is the truth.
    const QString sql = QStringLiteral("SELECT ID, VALOR FROM NORIX.TESTE_NUMEROS ORDER BY ID");
    const QList<QVariantList> engine = rows(sql);
    ASSERT_EQ(engine.size(), qsizetype(values.size()));
    TQuery* q = query(sql);
    q->CachedUpdates = true;
    q->UpdatesStayInMemory = true;
    q->Open();
    TField* valor = q->FieldByName(QStringLiteral("VALOR"));
    for (qsizetype i = 0; !q->Eof(); q->Next(), ++i) {
        const double expected = engine[i][1].toDouble();
        ASSERT_EQ(std::bit_cast<quint64>(valor->AsFloat()), std::bit_cast<quint64>(expected)) << values[size_t(i)];
        ASSERT_EQ(std::bit_cast<quint64>(valor->Value().toDouble()), std::bit_cast<quint64>(expected)) << values[size_t(i)];
    }
    EXPECT_EQ(q->RecNo(), int(values.size()));

    q->First();
    for (double typed : values) {
        q->Edit();
        valor->SetAsFloat(typed);
        q->Post();
        ASSERT_EQ(std::bit_cast<quint64>(valor->AsFloat()), std::bit_cast<quint64>(typed)) << typed;
    }
}

// Fetched texts are kept as what they add to the same column of a recent row: texts of every
// length up to 50 bytes, parting from that row's text at every byte (or never, or running past
// its end), ASCII or not, must read whole.
TEST_F(Fields, TextsPartingFromAnEarlierRowsTextAtAnyByteReadWhole)
{
    exec(QStringLiteral("CREATE TABLE NORIX.TESTE_PREFIXOS (ID NUMBER PRIMARY KEY, NOME VARCHAR2(100))"));
    const QString first = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN");
    QStringList texts;
    for (int length : {7, 8, 15, 16, 17, 24, 31, 32, 33, 47, 48, 50}) {
        const QString whole = first.left(length);
        texts << whole;   // the row the ones after it are kept against
        for (int parting = 0; parting <= length; ++parting) {
            QString text = whole;
            if (parting < length)
                text[parting] = parting % 3 ? QLatin1Char('#') : QChar(u'ç');
            else
                text += QStringLiteral("+z");
            texts << text << whole.left(parting);
        }
    }
    for (int i = 0; i < int(texts.size()); ++i)
        exec(QStringLiteral("INSERT INTO NORIX.TESTE_PREFIXOS VALUES (:1, :2)"), {i, texts[i]});
    TQuery* q = query(QStringLiteral("SELECT ID, NOME FROM NORIX.TESTE_PREFIXOS ORDER BY ID"));
    q->Open();
    int i = 0;
    for (; !q->Eof(); q->Next(), ++i)
        ASSERT_EQ(q->Fields(1)->AsString(), texts[i].isEmpty() ? QString() : texts[i]) << i;
    EXPECT_EQ(i, int(texts.size()));
    for (int row : {int(texts.size()) - 1, 70, 1})
        EXPECT_EQ(q->RowValue(row, q->Fields(1)).toString(), texts[row]) << row;
}

// A long text that no longer fits in the arena's block moves its record, already half written,
// to a new one: the texts before it in that record, kept as what they add to a base left behind,
// must read whole.
TEST_F(Fields, LongTextsAfterSharedOnesReadWhole)
{
    exec(QStringLiteral("CREATE TABLE NORIX.TESTE_LONGOS (ID NUMBER PRIMARY KEY, NOME VARCHAR2(100), "
                        "DESCRICAO VARCHAR2(100), OBS CLOB)"));
    for (int i = 0; i < 120; ++i)
        exec(QStringLiteral("INSERT INTO NORIX.TESTE_LONGOS VALUES (:1, :2, :3, :4)"),
             {i, QStringLiteral("Nome comum da linha %1").arg(i),
              QStringLiteral("Descrição comum nº %1").arg(i),
              i % 9 == 5 ? QString(30000 + i, QLatin1Char('a' + i % 26)) + QStringLiteral(" ção")
                         : QStringLiteral("curta %1").arg(i)});
    const QString sql = QStringLiteral("SELECT ID, NOME, DESCRICAO, OBS FROM NORIX.TESTE_LONGOS ORDER BY ID");
    const QList<QVariantList> engine = rows(sql);
    TQuery* q = query(sql);
    q->Open();
    for (int i = 0; !q->Eof(); q->Next(), ++i)
        for (int c = 1; c < 4; ++c)
            ASSERT_EQ(q->Fields(c)->AsString(), engine[i][c].toString()) << i << ' ' << c;
    EXPECT_EQ(q->RecNo(), 120);
    for (int i : {119, 0, 5, 50, 95})
        EXPECT_EQ(q->RowValue(i, q->Fields(1)), engine[i][1]) << i;
}

// A grid reads more rows while a record is shown, and the whole result is read for a count: the
// record shown keeps reading its own values, not those of the rows read after it.
TEST_F(Fields, TheCurrentRecordKeepsItsValuesWhileMoreRowsAreRead)
{
    exec(QStringLiteral("CREATE TABLE NORIX.TESTE_LOTE (ID NUMBER PRIMARY KEY, NOME VARCHAR2(40), QUANDO DATE)"));
    for (int i = 0; i < 300; ++i)
        exec(QStringLiteral("INSERT INTO NORIX.TESTE_LOTE VALUES (:1, :2, :3)"),
             {i, QStringLiteral("Nome da linha %1").arg(i), QVariant::fromValue(core::TDateTime(45000.5 + i))});
    TQuery* q = query(QStringLiteral("SELECT ID, NOME, QUANDO FROM NORIX.TESTE_LOTE ORDER BY ID"));
    q->Open();
    q->MoveBy(2);
    const auto expectThirdRow = [&] {
        EXPECT_EQ(q->Fields(0)->AsFloat(), 2);
        EXPECT_EQ(q->Fields(1)->AsString(), QStringLiteral("Nome da linha 2"));
        EXPECT_EQ(q->Fields(2)->AsDateTime().value, 45002.5);
        EXPECT_EQ(q->Fields(1)->Value(), QVariant(QStringLiteral("Nome da linha 2")));
    };
    expectThirdRow();
    q->FetchMore(40);
    expectThirdRow();
    EXPECT_EQ(q->RecordCount(), 300);
    expectThirdRow();
    q->Next();
    EXPECT_EQ(q->Fields(1)->AsString(), QStringLiteral("Nome da linha 3"));
}

// A column whose engine kind changes from row to row (a number, a whole number, a text, nothing)
// is read into each row by what its field keeps, whatever the row before it held.
TEST_F(Fields, AColumnWhoseKindChangesFromRowToRowReadsInEveryKindOfField)
{
    for (int id = 1; id <= 6; ++id)
        exec(QStringLiteral("INSERT INTO NORIX.TESTE_ITEM (ID, NOME) VALUES (:1, 'x')"), {id});
    const QString mixed = QStringLiteral("CASE MOD(ID, 5) WHEN 1 THEN ID * 1.5 WHEN 2 THEN ID WHEN 3 THEN 'texto' "
                                         "WHEN 0 THEN ID + 0.25 END");
    TQuery* q = query(QStringLiteral("SELECT ID, %1 AS F, %1 AS I, %1 AS D, %1 AS S FROM NORIX.TESTE_ITEM ORDER BY ID")
                          .arg(mixed));
    auto* asFloat = new TFloatField(q, QStringLiteral("F"));
    auto* asInteger = new TIntegerField(q, QStringLiteral("I"));
    auto* asDate = new TDateTimeField(q, QStringLiteral("D"));
    auto* asText = new TStringField(q, QStringLiteral("S"));
    new TFloatField(q, QStringLiteral("ID"));
    q->Open();
    const auto date = [](double day) { return QVariant::fromValue(core::TDateTime(day)); };
    struct Row { QVariant asFloat, asInteger, asDate, asText; };
    const std::vector<Row> expected = {
        {1.5, 2, date(1.5), QStringLiteral("1.5")},
        {2.0, 2, date(2), QStringLiteral("2")},
        {0.0, 0, date(0), QStringLiteral("texto")},
        {QVariant(), QVariant(), QVariant(), QVariant()},
        {5.25, 5, date(5.25), QStringLiteral("5.25")},
        {9.0, 9, date(9), QStringLiteral("9")},
    };
    for (int i = 0; !q->Eof(); q->Next(), ++i) {
        SCOPED_TRACE(i + 1);
        ASSERT_LT(i, int(expected.size()));
        const Row& r = expected[size_t(i)];
        EXPECT_EQ(asFloat->Value(), r.asFloat);
        EXPECT_EQ(asInteger->Value(), r.asInteger);
        EXPECT_EQ(asDate->Value(), r.asDate);
        EXPECT_EQ(asText->Value(), r.asText);
        EXPECT_EQ(asFloat->AsFloat(), r.asFloat.toDouble());
        EXPECT_EQ(asText->AsString(), r.asText.toString());
    }
    EXPECT_EQ(q->RecNo(), 6);
}

// Texts within Latin-1 are kept one byte a character, others as UTF-8; a text keeps the bytes it
// shares with its base whichever way either is kept, down to bytes that mean "ç" in one and "Ã§"
// in the other.
TEST_F(Fields, TextsSharingBytesAcrossLatin1AndUtf8ReadAsWritten)
{
    exec(QStringLiteral("CREATE TABLE NORIX.TESTE_TEXTOS (ID NUMBER PRIMARY KEY, NOME VARCHAR2(100))"));
    const QStringList texts = {QStringLiteral("Ã§ão base"), QStringLiteral("ç€ depois"), QStringLiteral("Ã§x"),
                               QStringLiteral("ç€ç"), QStringLiteral("Ação"), QStringLiteral("Ação ÿ"),
                               QStringLiteral("Ação Ā"), QString::fromUtf8("\xC3\xA7\xC3"), QStringLiteral("ç€ fim")};
    for (int i = 0; i < texts.size(); ++i)
        exec(QStringLiteral("INSERT INTO NORIX.TESTE_TEXTOS VALUES (:1, :2)"), {i, texts[i]});
    for (const QString& order : {QStringLiteral("ID"), QStringLiteral("ID DESC")}) {
        SCOPED_TRACE(order.toStdString());
        const QString sql = QStringLiteral("SELECT ID, NOME FROM NORIX.TESTE_TEXTOS ORDER BY ") + order;
        const QList<QVariantList> engine = rows(sql);
        ASSERT_EQ(engine.size(), texts.size());
        TQuery* q = query(sql);
        q->Open();
        for (int i = 0; !q->Eof(); q->Next(), ++i) {
            EXPECT_EQ(q->Fields(1)->AsString(), texts[engine[i][0].toInt()]) << i;
            EXPECT_EQ(q->Fields(1)->Value(), engine[i][1]) << i;
        }
        q->Close();
    }
}
