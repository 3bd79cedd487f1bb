// Draws the demo receipts the stand-in service recognises; each picture sits beside the
// scripted reading it is answered with (<name>.json). Deterministic: re-running gives the
// same pictures. Run: node data/receipts/make-receipts.js
import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { drawReceipt, encode } from '../../src/receiptPhotos.js';

const here = path.dirname(fileURLToPath(import.meta.url));

const receipts = {
  groceries: {
    height: 900,
    lines: [
      '^FRESHMART', '^MARIAHILFER STRASSE 12', '^1070 WIEN', '', ['2026-12-10', '17:42'], '#0815 KASSA 3', '',
      ['APPLES 1.5 KG', '3.49'], ['MILK 1 L', '1.29'], ['OAT BISCUITS', '2.79'], ['  DISCOUNT 10%', '-0.28'],
      ['DISH SOAP', '2.49'], '', '------------------------------------', ['TOTAL EUR', '9.78'], '',
      ['CARD ****4821', '9.78'], '', '^THANK YOU', '^DANKE',
    ],
  },
  cafe: {
    height: 760,
    lines: [
      '^BLUE BEAN CAFE', '^214 HUDSON ST', '^NEW YORK NY', '', ['12/08/2026', '09:15'], ['TABLE 4', 'SERVER: JO'], '',
      ['FLAT WHITE', '4.50'], ['CROISSANT', '3.25'], ['BLUEBERRY MUFFIN', '3.?5'], '', '------------------------------------',
      ['SUBTOTAL', '11.50'], ['TAX', '0.50'], ['TOTAL USD', '12.00'], '', '^HAVE A GREAT DAY',
    ],
  },
  blurred: {
    height: 1000,
    paper: 200,
    ink: 70,
    blur: 9,
    lines: [
      '^CORNER BAKERY', '^LANDSTRASSE 5', '', ['2026-12-09', '08:03'], '', ['RYE BREAD', '3.20'], ['CINNAMON ROLL', '2.40'],
      ['COFFEE', '2.90'], ['ORANGE JUICE', '3.10'], '', ['TOTAL EUR', '11.60'],
    ],
  },
};

for (const [name, receipt] of Object.entries(receipts)) {
  const image = drawReceipt(receipt);
  writeFileSync(path.join(here, `${name}.jpg`), encode(image, 90));
}
