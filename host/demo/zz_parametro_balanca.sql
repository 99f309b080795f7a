-- The demo station's barcode reader (the station named NORIX-DEMO: run with ClientName=NORIX-DEMO,
-- as a terminal server names its client): the second serial port, 9600 bit/s, 8 data bits, no
-- parity, one stop bit, no flow control.
INSERT INTO NORIX_PCP.PARAMETRO_BALANCA (CODIGO_EMPRESA, ESTACAO, PORTA_LEITOR, BITS_SEGUNDOS_LEITOR, BITS_DADOS_LEITOR,
  BITS_PARADA_LEITOR, PARIDADE_LEITOR, CONTROLE_FLUXO_LEITOR) VALUES (1, 'NORIX-DEMO', 'COM2', 9600, 8, 1, 'Nenhum', 'Nenhum');
