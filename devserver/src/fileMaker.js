// PDF reports and data exports are made in worker threads: a report over a hundred thousand
// events takes seconds to lay out and an export with its photos seconds to zip, and the main
// thread must go on answering every other request (and keep its idle connections) meanwhile.
// They wait in line for one of a few workers. A member has at most a few waiting or being made
// at once, and is made no more than all workers but one at a time, so that one member's files
// never hold up everyone else's for long: another member's file finds a worker free, or one
// about to be.
import { packedBuffers } from './packing.js';
import { WorkerPool } from './workerPool.js';

const SCRIPT = new URL('./fileWorker.js', import.meta.url);
const FILE_WORKERS = 2;
// The app asks for one report or export at a time; a few more cover a retry and the app open on
// a second computer.
export const MAX_FILES_PER_MEMBER = 3;

// The member already has MAX_FILES_PER_MEMBER reports and exports waiting or being made.
export class TooManyFiles extends Error {}

export class FileMaker {
  constructor({ workers = FILE_WORKERS, script = SCRIPT } = {}) {
    this.pool = new WorkerPool(script, {
      workers, perOwner: Math.max(1, workers - 1), closedText: 'the file maker is closed', stoppedText: 'the file worker stopped',
    });
    this.owners = new Map(); // member -> files waiting or being made
  }

  // What `make(files)` gives, made as one of `owner`'s files: refused at once with TooManyFiles
  // when the owner has MAX_FILES_PER_MEMBER already, counted until it settles. `files` makes
  // reports and archives (as `report` and `archive` below) in the owner's turn at the workers.
  async forMember(owner, make) {
    const held = this.owners.get(owner) ?? 0;
    if (held >= MAX_FILES_PER_MEMBER) throw new TooManyFiles('too many reports and exports of this member at once');
    this.owners.set(owner, held + 1);
    try {
      return await make({ report: (kind, input) => this.report(kind, input, owner), archive: (input) => this.archive(input, owner) });
    } finally {
      const left = this.owners.get(owner) - 1;
      if (left > 0) this.owners.set(owner, left); else this.owners.delete(owner);
    }
  }

  // The bytes of the report `kind` (a key of pdfReports.js's REPORTS) for `input`, whose `events`
  // are packed (packEvents); they are handed to the worker, not copied. The job takes `owner`'s
  // turn at the workers.
  report(kind, input, owner) {
    return this.make(owner, { kind, input }, packedBuffers(input.events));
  }

  // The bytes of the export archive for `input` (exportArchive.js's makeArchive), whose groups'
  // events are packed (packExportEvents) and handed over.
  archive(input, owner) {
    return this.make(owner, { kind: 'archive', input }, input.groups.flatMap((g) => packedBuffers(g.events)));
  }

  make(owner, message, transfer) {
    return new Promise((resolve, reject) => {
      this.pool.add({
        owner,
        message,
        transfer,
        // A file the worker could not make leaves the worker fit for the next one.
        answer: ({ bytes, error }) => {
          if (error) throw new Error(`the file could not be made: ${error}`);
          return Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength);
        },
        resolve,
        reject,
      });
    });
  }

  close() {
    return this.pool.close();
  }
}
