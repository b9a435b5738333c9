#!/usr/bin/env node
'use strict';
// Independent SMPP 3.4 SMSC for the tests, on the npm package `smpp`.
//
// Usage: node peer.js <port|0> [--system-id ID --password PW] [--message-ids sequential|random]
//   Listens on 127.0.0.1 only; port 0 picks a free one. Without --system-id every bind is
//   accepted; with it, another system_id gets ESME_RBINDFAIL and another password
//   ESME_RINVPASWD. Ends on stdin EOF or SIGTERM.
//
// Answers: binds with system_id "SMSC" and sc_interface_version 0x34 (a refusal is a bare
// header and leaves the connection open); submit_sm in any bind state with a message_id
// ("1", "2", ... over all sessions, or 10 random hex digits); enquire_link; unbind (the
// client closes); any other request with generic_nack ESME_RINVCMDID. Responses are recorded
// only.
//
// Events, one JSON object a line on stdout:
//   {"event":"listening","port":N}
//   {"event":"session","session":S,"remote_port":P}    a client connected
//   {"event":"closed","session":S}                     its connection ended
//   {"event":"pdu",...}  every PDU received;  {"event":"sent",...}  every PDU sent. Both carry
//     session, command (library name, "unknown" when not known), command_id, command_status,
//     sequence_number, command_length, raw_hex (the whole PDU), fields (mandatory fields read
//     straight from the octets: integers as numbers, C-Octet strings as text with one
//     character per octet, U+0000-U+00FF, octet strings as hex), short_message_hex when the
//     PDU has one, tlvs [{tag, name, hex}] in wire order, parse_error when the body was short.
//   {"event":"error","session":S,"message":"..."}      a socket error or a stream that cannot
//                                                      be framed; the connection is closed
//   {"event":"ack","id":ID,"ok":true|false[,"error":"..."][,"sequence_number":N]}
//
// Commands, one JSON object a line on stdin: {"id":ID,"cmd":NAME,...}. "session" selects the
// connection; without it the latest bound one (else the latest open one). Statuses are
// numbers or ESME_ names. Every command is acked; commands that send a PDU ack with its
// sequence_number.
//   deliver_sm   fields: {source_addr, destination_addr, source_addr_ton, source_addr_npi,
//                dest_addr_ton, dest_addr_npi, esm_class, data_coding, ... (library names)},
//                short_message_hex, tlvs: {library TLV name: number, or hex text for octet
//                values; C-Octet ones get their NUL added} (message_payload, sar_msg_ref_num,
//                sar_total_segments, sar_segment_seqnum, receipted_message_id, message_state...)
//   receipt      message_id, stat ("DELIVRD"), err ("000"), sub ("001"), dlvrd ("001"),
//                submit_date/done_date (yymmddhhmm, default now), text (""), or receipt: the
//                whole text; source_addr/destination_addr (default: the submit's, swapped);
//                fields, tlvs as for deliver_sm. Sent as deliver_sm with esm_class 4.
//   enquire_link, unbind         sent to the session
//   drop         mode "close" (FIN, default) or "reset" (RST)
//   set          any of: submit_status (with submit_status_count: the next N submit_sm only;
//                without it every one), submit_delay_ms, bind_status (0 = normal checks),
//                unanswered: [command names, "*" for every request], message_ids,
//                bind_delay_ms (answer binds late), bind_resp_command (answer every bind with
//                this response, e.g. "bind_receiver_resp"), bind_version (false: no
//                sc_interface_version), bind_resp_body_hex (an accepted bind's answer carries
//                these body octets as they are, malformed or not; "" or null off), submit_rules: [{status, every: n, destination, text}]
//                (first match wins, before submit_status; a rule with times: n stops after n
//                matches), submit_nack (answer submit_sm with generic_nack of this status;
//                0 off), unbind_status (our unbind's answer), enquire_link_status,
//                enquire_link_every_ms (0 off),
//                drop_after_pdus (close after receiving N more PDUs), drop_after_bind
//                ("close"/"reset" right after a bind answer; "" off), auto_receipt
//                ({delay_ms, stat, receipted_tlvs: true} for registered_delivery 1; null off)
//   raw          hex: octets written as they are (several PDUs, malformed, anything), or
//                random: N random octets; split: [offsets] writes the parts one by one
//                with pause_ms (default 20) between them
//   encode       command, fields, tlvs, short_message_hex, command_status, sequence_number:
//                the PDU's hex (ack field "hex"), nothing sent; for raw writes
//   pdu          the same, sent to the session (any command, data_sm and responses included)
//   counts       ack fields by_destination and by_text: submit_sm received per
//                destination_addr and per short_message hex
//   set, for the connection workers' fault tests:
//                answer_then_close: N (answer the next N submit_sm, leave later ones on that
//                session unanswered and close it close_delay_ms (20) after the first unanswered
//                one; once), redeliver: true|false (a deliver_sm answered with a non-zero status
//                is sent again after redeliver_delay_ms (10) to the latest bound session),
//                answer_then_close_times: M (the same N for the next M sessions, default 1)
//   flood        count, fields (shared by all), window (100), long_every (0), width (150),
//                answers_file: deliver_sm for `count` messages in turn, at most `window`
//                unanswered. Message k is one deliver_sm, or with long_every n and k % n == n - 1
//                three parts (esm_class 0x40, a user data header with a 16-bit reference n' %
//                65536 for the n'-th long message, source_addr "4917" + (1000 + n' / 65536)).
//                The text of the i-th deliver_sm is "#i#" followed by FLOOD_FILLER repeated, cut
//                at `width` characters. One answered with a non-zero status is sent again after
//                redeliver_delay_ms. Acked at once; ends with {"event":"flood_done","ok":true|
//                false[,"error":"..."],"pdus":N,"sent":N,"refused":N,"first_sent_ms":T,
//                "last_answer_ms":T}: wall-clock milliseconds (to the microsecond) of the first
//                deliver_sm sent and of the last answer. answers_file then holds, per deliver_sm,
//                the time of its answer with status 0 as a little-endian double (NaN if none).
//   set, for benchmarks: quiet: true (no pdu/sent events, no per-destination or per-text
//                counts, no record of submits for receipts); counts still gives submits and
//                accepted

const smpp = require('smpp');
const readline = require('readline');

const PDU = smpp.PDU;
PDU.maxLength = 0x10000;

// --- options -------------------------------------------------------------------------------
const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const port = Number(args[0] || 0);
const account = opt('--system-id') !== undefined
  ? { system_id: opt('--system-id'), password: opt('--password', '') } : null;

const knobs = {
  submitStatus: 0,
  submitStatusLeft: Infinity,
  submitDelayMs: 0,
  bindStatus: 0,
  unanswered: new Set(),
  messageIds: opt('--message-ids', 'sequential'),
  answerThenClose: null,
  answerThenCloseN: 0,
  answerThenCloseTimes: 0,
  quiet: false,
  closeDelayMs: 20,
  redeliver: false,
  redeliverDelayMs: 10,
  bindDelayMs: 0,
  bindRespCommand: null,
  bindVersion: true,
  bindRespBodyHex: null,
  submitRules: [],
  submitNack: 0,
  unbindStatus: 0,
  enquireLinkStatus: 0,
  enquireLinkEveryMs: 0,
  dropAfterPdus: 0,
  dropAfterBind: '',
  autoReceipt: null,
};
let submitCount = 0;
let acceptedCount = 0;
const countsByDestination = {};
const countsByText = {};
let enquireTimer = null;

// --- output --------------------------------------------------------------------------------
const emit = (obj) => process.stdout.write(JSON.stringify(obj) + '\n');

const status = (v) => {
  if (typeof v === 'number') return v >>> 0;
  if (typeof v === 'string' && v in smpp.errors) return smpp.errors[v];
  throw new Error('bad status ' + JSON.stringify(v));
};

// Reads a PDU's fields from its octets, without the library's text decoding, so tests see the
// exact encoding.
function describe(buf) {
  const d = {
    command_length: buf.readUInt32BE(0),
    command_id: buf.readUInt32BE(4),
    command_status: buf.readUInt32BE(8),
    sequence_number: buf.readUInt32BE(12),
  };
  const def = smpp.commandsById[d.command_id];
  d.command = def ? def.command : 'unknown';
  d.raw_hex = buf.toString('hex').toUpperCase();
  d.fields = {};
  d.tlvs = [];
  const end = Math.min(buf.length, d.command_length);
  let off = 16;
  try {
    for (const [name, p] of Object.entries((def && def.params) || {})) {
      if (off >= end) break;
      const t = p.type;
      if (t === smpp.types.int8 || t === smpp.types.int16 || t === smpp.types.int32) {
        d.fields[name] = t.read(buf, off);
        off += t.size();
      } else if (t === smpp.types.cstring) {
        const n = buf.indexOf(0, off);
        if (n < 0 || n >= end) throw new Error(name + ' has no NUL');
        d.fields[name] = buf.toString('latin1', off, n);
        off = n + 1;
      } else if (t === smpp.types.buffer || t === smpp.types.string) {
        const len = buf[off];
        if (off + 1 + len > end) throw new Error(name + ' runs past the end');
        d.fields[name] = buf.toString('hex', off + 1, off + 1 + len).toUpperCase();
        off += 1 + len;
      } else {
        d.fields[name] = t.read(buf, off);
        off += t.size(d.fields[name]);
      }
    }
    while (off + 4 <= end) {
      const tag = buf.readUInt16BE(off);
      const len = buf.readUInt16BE(off + 2);
      if (off + 4 + len > end) throw new Error('TLV ' + tag + ' runs past the end');
      const known = smpp.tlvsById[tag];
      d.tlvs.push({ tag, name: known ? known.tag : null,
        hex: buf.toString('hex', off + 4, off + 4 + len).toUpperCase() });
      off += 4 + len;
    }
    if (off < end) throw new Error('trailing octets');
  } catch (e) {
    d.parse_error = e.message;
  }
  if ('short_message' in d.fields) d.short_message_hex = d.fields.short_message;
  return d;
}

// Frames on the octets so that every PDU keeps its raw bytes; a body the library cannot
// decode still reaches the dispatch by its header.
PDU.fromStream = function (stream, commandLength) {
  if (commandLength < 16) throw new Error('command_length ' + commandLength + ' below 16');
  const body = stream.read(commandLength - 4);
  if (!body) return false;
  const head = Buffer.alloc(4);
  head.writeUInt32BE(commandLength, 0);
  const raw = Buffer.concat([head, body]);
  let pdu;
  try {
    pdu = new PDU(raw);
  } catch (e) {
    pdu = Object.create(PDU.prototype);
    pdu.command_id = raw.readUInt32BE(4);
    pdu.sequence_number = raw.readUInt32BE(12);
    const def = smpp.commandsById[pdu.command_id];
    pdu.command = def ? def.command : 'unknown';
  }
  pdu.raw = raw;
  return pdu;
};

// --- sessions ------------------------------------------------------------------------------
const sessions = new Map(); // id -> {id, session, socket, bound, seq, openedAt, boundAt}
let nextSessionId = 1;
let nextMessageId = 1;
let order = 0;
const submitted = new Map(); // message_id -> fields of its submit_sm

function send(s, pdu) {
  if (!pdu.isResponse() && !pdu.sequence_number) {
    s.seq = s.seq >= 0x7FFFFFFF ? 1 : s.seq + 1;
    pdu.sequence_number = s.seq;
  }
  const buf = pdu.toBuffer();
  if (!s.socket.writable) return false;
  if (!knobs.quiet) emit(Object.assign({ event: 'sent', session: s.id }, describe(buf)));
  s.socket.write(buf);
  return pdu.sequence_number;
}

// The PDU's header with command_length set for body, then body as it is.
function sendWithBody(s, pdu, bodyHex) {
  const body = Buffer.from(bodyHex, 'hex');
  const head = Buffer.from(pdu.toBuffer().subarray(0, 16));
  head.writeUInt32BE(16 + body.length, 0);
  const buf = Buffer.concat([head, body]);
  if (!s.socket.writable) return false;
  if (!knobs.quiet) emit(Object.assign({ event: 'sent', session: s.id }, describe(buf)));
  s.socket.write(buf);
  return pdu.sequence_number;
}

function newMessageId() {
  if (knobs.messageIds === 'random') {
    return require('crypto').randomBytes(5).toString('hex').toUpperCase();
  }
  return String(nextMessageId++);
}

function answerBind(s, pdu) {
  let st = knobs.bindStatus;
  if (!st && account) {
    const f = describe(pdu.raw).fields;
    if (f.system_id !== account.system_id) st = smpp.ESME_RBINDFAIL;
    else if (f.password !== account.password) st = smpp.ESME_RINVPASWD;
  }
  const answer = () => {
    const respCommand = knobs.bindRespCommand || (pdu.command + '_resp');
    if (!st) {
      s.bound = respCommand.replace('bind_', '').replace('_resp', '');
      s.boundAt = ++order;
      const params = { sequence_number: pdu.sequence_number, system_id: 'SMSC' };
      if (knobs.bindVersion) params.sc_interface_version = 0x34;
      if (knobs.bindRespBodyHex) sendWithBody(s, new PDU(respCommand, params), knobs.bindRespBodyHex);
      else send(s, new PDU(respCommand, params));
      if (knobs.dropAfterBind === 'reset') s.socket.resetAndDestroy();
      else if (knobs.dropAfterBind) s.socket.end();
    } else {
      send(s, new PDU(respCommand, { sequence_number: pdu.sequence_number, command_status: st }));
    }
  };
  if (knobs.bindDelayMs > 0) setTimeout(answer, knobs.bindDelayMs);
  else answer();
}

function answerSubmit(s, pdu) {
  if (s.closing) return; // answer_then_close: the rest stays unanswered
  if (knobs.answerThenClose !== null) {
    if (knobs.answerThenClose <= 0) {
      knobs.answerThenClose = --knobs.answerThenCloseTimes > 0 ? knobs.answerThenCloseN : null;
      s.closing = true;
      setTimeout(() => s.socket.end(), knobs.closeDelayMs);
      return;
    }
    knobs.answerThenClose--;
  }
  let st = 0;
  // quiet: the library's reading is enough (text rules then see no text)
  const f = knobs.quiet ? pdu : describe(pdu.raw).fields;
  submitCount++;
  const textKey = knobs.quiet ? '' : (f.short_message || '');
  if (!knobs.quiet) {
    countsByDestination[f.destination_addr] = (countsByDestination[f.destination_addr] || 0) + 1;
    countsByText[textKey] = (countsByText[textKey] || 0) + 1;
  }
  if (knobs.submitNack) {
    return send(s, new PDU('generic_nack',
      { sequence_number: pdu.sequence_number, command_status: knobs.submitNack }));
  }
  const rule = knobs.submitRules.find((r) =>
    (r.times === undefined || r.times > 0)
    && (r.every === undefined || submitCount % r.every === 0)
    && (r.destination === undefined || r.destination === f.destination_addr)
    && (r.text === undefined || r.text === Buffer.from(textKey, 'hex').toString('latin1')));
  if (rule) {
    if (rule.times !== undefined) rule.times--;
    st = status(rule.status);
  } else if (knobs.submitStatus && knobs.submitStatusLeft > 0) {
    st = knobs.submitStatus;
    if (--knobs.submitStatusLeft <= 0) knobs.submitStatus = 0;
  }
  const resp = st ? pdu.response({ command_status: st })
    : pdu.response({ message_id: newMessageId() });
  if (!st) acceptedCount++;
  if (!st && !knobs.quiet) submitted.set(resp.message_id, f);
  if (knobs.submitDelayMs > 0) setTimeout(() => send(s, resp), knobs.submitDelayMs);
  else send(s, resp);
  if (!st && knobs.autoReceipt && (f.registered_delivery & 3) === 1) {
    const a = knobs.autoReceipt;
    const c = { message_id: resp.message_id, stat: a.stat || 'DELIVRD' };
    if (a.receipted_tlvs) c.tlvs = { receipted_message_id: Buffer.from(resp.message_id + '\0').toString('hex'), message_state: 2 };
    setTimeout(() => { if (s.socket.writable) receipt(s, c); }, Number(a.delay_ms) || 0);
  }
}

function dispatch(s, pdu) {
  if (!knobs.quiet) emit(Object.assign({ event: 'pdu', session: s.id }, describe(pdu.raw)));
  if (knobs.dropAfterPdus > 0 && --knobs.dropAfterPdus === 0) {
    s.socket.end();
    return;
  }
  if (pdu.isResponse()) {
    if (pdu.command === 'deliver_sm_resp' && floodAnswered(s, pdu)) return;
    if (pdu.command === 'deliver_sm_resp') redeliverIfRefused(s, pdu);
    return;
  }
  if (knobs.unanswered.has('*') || knobs.unanswered.has(pdu.command)) return;
  switch (pdu.command) {
    case 'bind_transmitter': case 'bind_receiver': case 'bind_transceiver':
      return answerBind(s, pdu);
    case 'submit_sm':
      return answerSubmit(s, pdu);
    case 'enquire_link':
      return send(s, pdu.response({ command_status: knobs.enquireLinkStatus }));
    case 'unbind':
      s.bound = null;
      return send(s, pdu.response({ command_status: knobs.unbindStatus }));
    default: // requests this SMSC does not take
      return send(s, new PDU('generic_nack',
        { sequence_number: pdu.sequence_number, command_status: smpp.ESME_RINVCMDID }));
  }
}

const server = smpp.createServer((session) => {
  const s = { id: nextSessionId++, session, socket: session.socket, bound: null, seq: 0,
    openedAt: ++order, boundAt: 0 };
  sessions.set(s.id, s);
  emit({ event: 'session', session: s.id, remote_port: s.socket.remotePort });
  session.on('pdu', (pdu) => dispatch(s, pdu));
  session.on('error', (e) => {
    emit({ event: 'error', session: s.id, message: e.message });
    s.socket.destroy(); // a bad length leaves no way to find the next PDU
  });
  s.socket.on('close', () => {
    if (flood && flood.s === s) endFlood('the session closed');
    sessions.delete(s.id);
    emit({ event: 'closed', session: s.id });
  });
});

// --- commands ------------------------------------------------------------------------------
function pickSession(c) {
  if (c.session !== undefined && c.session !== null && c.session !== 0) {
    const s = sessions.get(Number(c.session));
    if (!s) throw new Error('no session ' + c.session);
    return s;
  }
  const all = [...sessions.values()];
  const bound = all.filter((s) => s.bound).sort((a, b) => b.boundAt - a.boundAt);
  if (bound.length) return bound[0];
  const open = all.sort((a, b) => b.openedAt - a.openedAt);
  if (open.length) return open[0];
  throw new Error('no session');
}

function tlvOptions(tlvs) {
  const out = {};
  for (const [name, v] of Object.entries(tlvs || {})) {
    const def = smpp.tlvs[name];
    if (!def) throw new Error('unknown TLV ' + name);
    out[name] = typeof v === 'string' ? Buffer.from(v, 'hex') : v;
  }
  return out;
}

const yymmddhhmm = (d) => [d.getFullYear() % 100, d.getMonth() + 1, d.getDate(), d.getHours(),
  d.getMinutes()].map((n) => String(n).padStart(2, '0')).join('');

const delivered = new Map(); // "session:sequence" -> the command of a deliver_sm sent

function deliver(s, c) {
  const options = Object.assign({}, c.fields || {}, tlvOptions(c.tlvs));
  options.short_message = Buffer.from(c.short_message_hex || '', 'hex');
  const seq = send(s, new PDU('deliver_sm', options));
  if (seq) delivered.set(s.id + ':' + seq, c);
  return seq;
}

function redeliverIfRefused(s, pdu) {
  const key = s.id + ':' + pdu.sequence_number;
  const c = delivered.get(key);
  delivered.delete(key);
  if (!c || !knobs.redeliver || !pdu.command_status) return;
  setTimeout(() => {
    try {
      deliver(pickSession({}), c);
    } catch (e) {
      emit({ event: 'error', session: s.id, message: 'redelivery: ' + e.message });
    }
  }, knobs.redeliverDelayMs);
}

function receipt(s, c) {
  const id = String(c.message_id || '');
  const orig = submitted.get(id) || {};
  const now = yymmddhhmm(new Date());
  const text = c.receipt !== undefined ? c.receipt
    : `id:${id} sub:${c.sub || '001'} dlvrd:${c.dlvrd || '001'} submit date:${c.submit_date || now}`
      + ` done date:${c.done_date || now} stat:${c.stat || 'DELIVRD'} err:${c.err || '000'}`
      + ` text:${c.text || ''}`;
  const fields = Object.assign({
    source_addr_ton: orig.dest_addr_ton || 0, source_addr_npi: orig.dest_addr_npi || 0,
    source_addr: c.source_addr !== undefined ? c.source_addr : (orig.destination_addr || ''),
    dest_addr_ton: orig.source_addr_ton || 0, dest_addr_npi: orig.source_addr_npi || 0,
    destination_addr: c.destination_addr !== undefined ? c.destination_addr : (orig.source_addr || ''),
    esm_class: 0x04,
  }, c.fields || {});
  return deliver(s, { fields, tlvs: c.tlvs,
    short_message_hex: Buffer.from(text, 'latin1').toString('hex') });
}

// --- flood: pipelined deliver_sm for the receive benchmarks ---------------------------------
const FLOOD_FILLER = 'abcdefghijklmnopqrstuvwxyz0123456789';
const FLOOD_PARTS = 3;
let flood = null;
const wallMs = () => Math.round((performance.timeOrigin + performance.now()) * 1000) / 1000;

function floodText(f, index) {
  let t = '#' + index + '#';
  while (t.length < f.width) t += FLOOD_FILLER;
  return Buffer.from(t.slice(0, f.width), 'latin1');
}

// The next deliver_sm of the flood, parts of a long message in order; null at the end.
function nextFloodPdu(f) {
  if (!f.parts.length) {
    if (f.message >= f.count) return null;
    const k = f.message++;
    if (f.longEvery > 0 && k % f.longEvery === f.longEvery - 1) {
      const n = f.longs++;
      for (let p = 1; p <= FLOOD_PARTS; p++) {
        f.parts.push({ fields: { esm_class: 0x40, source_addr: '4917' + (1000 + Math.floor(n / 65536)) },
          udh: Buffer.from([6, 8, 4, (n % 65536) >> 8, n % 256, FLOOD_PARTS, p]) });
      }
    } else {
      f.parts.push({ fields: {}, udh: Buffer.alloc(0) });
    }
  }
  const part = f.parts.shift();
  const index = f.nextPdu++;
  const options = Object.assign({}, f.fields, part.fields);
  options.short_message = Buffer.concat([part.udh, floodText(f, index)]);
  return { index, options };
}

function startFlood(s, c) {
  if (flood) throw new Error('a flood is running');
  const count = Number(c.count) || 0;
  const longEvery = Number(c.long_every) || 0;
  const pdus = count + (longEvery > 0 ? Math.floor(count / longEvery) * (FLOOD_PARTS - 1) : 0);
  flood = { s, fields: c.fields || {}, count, longEvery, width: Number(c.width) || 150,
    window: Math.max(1, Number(c.window) || 100), answersFile: c.answers_file || '',
    message: 0, longs: 0, nextPdu: 0, parts: [], retry: [], inFlight: new Map(),
    answers: new Float64Array(pdus).fill(NaN), pdus, answered: 0, sent: 0, refused: 0,
    firstSent: 0, lastAnswer: 0 };
  if (!pdus) endFlood();
  else setImmediate(pumpFlood);
  return {};
}

function pumpFlood() {
  const f = flood;
  while (f && flood === f && f.inFlight.size < f.window) {
    const pdu = f.retry.length ? f.retry.shift() : nextFloodPdu(f);
    if (!pdu) return;
    const seq = send(f.s, new PDU('deliver_sm', pdu.options));
    if (!seq) return endFlood('the session is not writable');
    if (!f.sent++) f.firstSent = wallMs();
    f.inFlight.set(seq, pdu);
  }
}

function floodAnswered(s, resp) {
  const f = flood;
  if (!f || f.s !== s || !f.inFlight.has(resp.sequence_number)) return false;
  const t = wallMs();
  const pdu = f.inFlight.get(resp.sequence_number);
  f.inFlight.delete(resp.sequence_number);
  if (resp.command_status) {
    f.refused++;
    setTimeout(() => { if (flood === f) { f.retry.push(pdu); pumpFlood(); } }, knobs.redeliverDelayMs);
    return true;
  }
  f.answers[pdu.index] = t;
  f.lastAnswer = t;
  if (++f.answered === f.pdus) endFlood();
  else pumpFlood();
  return true;
}

function endFlood(error) {
  const f = flood;
  flood = null;
  if (f.answersFile) {
    try {
      require('fs').writeFileSync(f.answersFile, Buffer.from(f.answers.buffer));
    } catch (e) {
      error = error || 'answers_file: ' + e.message;
    }
  }
  emit(Object.assign({ event: 'flood_done', ok: !error }, error ? { error } : {}, {
    pdus: f.pdus, sent: f.sent, refused: f.refused, first_sent_ms: f.firstSent,
    last_answer_ms: f.lastAnswer }));
}

function setKnobs(c) {
  if ('submit_status' in c) {
    knobs.submitStatus = status(c.submit_status);
    knobs.submitStatusLeft = c.submit_status_count > 0 ? c.submit_status_count : Infinity;
  }
  if ('submit_delay_ms' in c) knobs.submitDelayMs = Number(c.submit_delay_ms) || 0;
  if ('bind_status' in c) knobs.bindStatus = status(c.bind_status);
  if ('unanswered' in c) knobs.unanswered = new Set(c.unanswered || []);
  if ('message_ids' in c) knobs.messageIds = c.message_ids;
  if ('answer_then_close' in c) {
    knobs.answerThenClose = c.answer_then_close === null ? null : Number(c.answer_then_close);
    knobs.answerThenCloseN = knobs.answerThenClose;
    knobs.answerThenCloseTimes = Number(c.answer_then_close_times) || 1;
  }
  if ('quiet' in c) knobs.quiet = !!c.quiet;
  if ('close_delay_ms' in c) knobs.closeDelayMs = Number(c.close_delay_ms) || 0;
  if ('redeliver' in c) knobs.redeliver = !!c.redeliver;
  if ('redeliver_delay_ms' in c) knobs.redeliverDelayMs = Number(c.redeliver_delay_ms) || 0;
  if ('bind_delay_ms' in c) knobs.bindDelayMs = Number(c.bind_delay_ms) || 0;
  if ('bind_resp_command' in c) knobs.bindRespCommand = c.bind_resp_command || null;
  if ('bind_version' in c) knobs.bindVersion = !!c.bind_version;
  if ('bind_resp_body_hex' in c) knobs.bindRespBodyHex = c.bind_resp_body_hex || null;
  if ('submit_rules' in c) knobs.submitRules = c.submit_rules || [];
  if ('submit_nack' in c) knobs.submitNack = c.submit_nack ? status(c.submit_nack) : 0;
  if ('unbind_status' in c) knobs.unbindStatus = status(c.unbind_status);
  if ('enquire_link_status' in c) knobs.enquireLinkStatus = status(c.enquire_link_status);
  if ('drop_after_pdus' in c) knobs.dropAfterPdus = Number(c.drop_after_pdus) || 0;
  if ('drop_after_bind' in c) knobs.dropAfterBind = c.drop_after_bind || '';
  if ('auto_receipt' in c) knobs.autoReceipt = c.auto_receipt || null;
  if ('enquire_link_every_ms' in c) {
    knobs.enquireLinkEveryMs = Number(c.enquire_link_every_ms) || 0;
    if (enquireTimer) clearInterval(enquireTimer);
    enquireTimer = null;
    if (knobs.enquireLinkEveryMs > 0) {
      enquireTimer = setInterval(() => {
        for (const s of sessions.values()) if (s.socket.writable) send(s, new PDU('enquire_link'));
      }, knobs.enquireLinkEveryMs);
    }
  }
}

function buildPdu(c) {
  const options = Object.assign({}, c.fields || {}, tlvOptions(c.tlvs));
  if (c.short_message_hex !== undefined) options.short_message = Buffer.from(c.short_message_hex, 'hex');
  if (c.command_status !== undefined) options.command_status = status(c.command_status);
  if (c.sequence_number !== undefined) options.sequence_number = Number(c.sequence_number);
  return new PDU(c.command, options);
}

function writeRaw(s, c) {
  const bytes = c.random ? require('crypto').randomBytes(Number(c.random)) : Buffer.from(c.hex || '', 'hex');
  const cuts = [0, ...(c.split || []).map(Number).filter((n) => n > 0 && n < bytes.length), bytes.length];
  const pause = c.pause_ms === undefined ? 20 : Number(c.pause_ms);
  emit({ event: 'raw', session: s.id, hex: bytes.toString('hex').toUpperCase() });
  cuts.slice(1).forEach((end, i) => {
    const part = bytes.subarray(cuts[i], end);
    setTimeout(() => { if (s.socket.writable) s.socket.write(part); }, i * pause);
  });
  return {};
}

function run(c) {
  switch (c.cmd) {
    case 'deliver_sm': return { sequence_number: deliver(pickSession(c), c) };
    case 'receipt': return { sequence_number: receipt(pickSession(c), c) };
    case 'enquire_link': return { sequence_number: send(pickSession(c), new PDU('enquire_link')) };
    case 'unbind': return { sequence_number: send(pickSession(c), new PDU('unbind')) };
    case 'drop': {
      const s = pickSession(c);
      if (c.mode === 'reset') s.socket.resetAndDestroy(); else s.socket.end();
      return {};
    }
    case 'set': setKnobs(c); return {};
    case 'flood': return startFlood(pickSession(c), c);
    case 'raw': return writeRaw(pickSession(c), c);
    case 'encode': {
      const pdu = buildPdu(c);
      if (!pdu.sequence_number && !pdu.isResponse()) pdu.sequence_number = 1;
      return { hex: pdu.toBuffer().toString('hex').toUpperCase() };
    }
    case 'pdu': return { sequence_number: send(pickSession(c), buildPdu(c)) };
    case 'counts': return { by_destination: countsByDestination, by_text: countsByText,
      submits: submitCount, accepted: acceptedCount };
    default: throw new Error('unknown command ' + c.cmd);
  }
}

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  if (!line.trim()) return;
  let c = {};
  try {
    c = JSON.parse(line);
    const r = run(c);
    if (r.sequence_number === false) throw new Error('session not writable');
    emit(Object.assign({ event: 'ack', id: c.id, ok: true }, r));
  } catch (e) {
    emit({ event: 'ack', id: c.id === undefined ? null : c.id, ok: false, error: e.message });
  }
}).on('close', shutdown);

function shutdown() {
  server.close();
  for (const s of sessions.values()) s.socket.destroy();
  process.exit(0);
}
process.on('SIGTERM', shutdown);

server.listen(port, '127.0.0.1', () => emit({ event: 'listening', port: server.address().port }));
