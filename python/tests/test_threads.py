# test_threads.py -- documents converted by many threads at once give what one thread gives.
import random
from concurrent.futures import ThreadPoolExecutor

import sprintfilter
from conftest import SAMPLES, generated_document


def jobs(forms):
    rng = random.Random(14)
    documents = [s.read_bytes() for s in SAMPLES] + [generated_document(rng, 40) for _ in range(40)]
    return [(d, form) for d in documents for form in forms]


def test_convert_in_threads_equals_serial(forms):
    work = jobs(forms)
    serial = [sprintfilter.convert(d, to=form) for d, form in work]
    with ThreadPoolExecutor(max_workers=12) as pool:
        for _ in range(3):
            assert list(pool.map(lambda job: sprintfilter.convert(job[0], to=job[1]), work)) == serial


def test_paths_in_threads_equal_serial(forms):
    work = [(s, form) for s in SAMPLES for form in forms] * 25
    serial = [sprintfilter.convert(s, to=form) for s, form in work]
    with ThreadPoolExecutor(max_workers=12) as pool:
        assert list(pool.map(lambda job: sprintfilter.convert(job[0], to=job[1]), work)) == serial


def test_paragraphs_in_threads_equal_serial():
    rng = random.Random(41)
    documents = [generated_document(rng, 60) for _ in range(48)]
    serial = [list(sprintfilter.paragraphs(d)) for d in documents]
    with ThreadPoolExecutor(max_workers=12) as pool:
        assert list(pool.map(lambda d: list(sprintfilter.paragraphs(d)), documents)) == serial
